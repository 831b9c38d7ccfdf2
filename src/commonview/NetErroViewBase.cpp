/*
 * Picks the kind of error view and lays out the parts both kinds share. The constructor leaves the
 * view empty; a derived class calls build to create the picture and labels, and until then their
 * accessors return null.
 */
#include "commonview/NetErroViewBase.h"

#include "commonview/NetErrorView.h"
#include "commonview/WidgetArtwork.h"
#include "commonview/ipLimitView.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIColorColorEx.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {
constexpr qreal kPictureHeight = 170;
// Flexible margins on both sides keep a part centred at a fixed width when the view is resized.
constexpr int kSideMargins = ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin;
} // namespace

const QString NetErroViewBase::kRegionRefused = QStringLiteral("境外IP受限");

NetErroViewBase::NetErroViewBase(const QRectF& frame)
    : ui::View(frame)
{
}

NetErroViewBase* NetErroViewBase::CreateTipView(const QRectF& frame, const QString& errString)
{
    // The comparison is exact. Other error texts are not shown to the user but replaced by the
    // fixed message below.
    if (errString == kRegionRefused)
        return new ipLimitView(frame, errString);
    return new NetErrorView(frame, QStringLiteral("内容获取失败"));
}

void NetErroViewBase::build(const QString& errString, qreal errorTop, qreal hintTop, const QString& hint)
{
    const qreal w = width();
    setBackgroundColor(UIColorColorEx::colorWithHexString(QStringLiteral("#f8f4ef")));

    // Centred by halving the spare width: in a view 320 wide the picture starts at x = 65 and the
    // 300-wide labels at x = 10. It covers y = 60 to 230.
    m_errpic = new ui::ImageView(QRectF((w - 190) / 2, 60, 190, kPictureHeight));
    m_errpic->setUserInteractionEnabled(true);
    m_errpic->setImage(WidgetArtwork::named(QStringLiteral("hd_nonet.png")));
    m_errpic->setAutoresizingMask(kSideMargins);
    addSubview(m_errpic);

    // Tops are counted from 170, not from the picture's bottom edge. With errorTop 80 and hintTop
    // 110, the error text covers y = 250 to 280 and the hint 280 to 340.
    m_errLabel = new ui::Label(QRectF((w - 300) / 2, kPictureHeight + errorTop, 300, 30));
    m_errLabel->setText(errString);
    m_errLabel->setFont(ui::Font::systemFont(20));
    m_errLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#6a6a6a")));
    m_errLabel->setTextAlignment(Qt::AlignHCenter);
    m_errLabel->setAutoresizingMask(kSideMargins);

    m_refreshTips = new ui::Label(QRectF((w - 300) / 2, kPictureHeight + hintTop, 300, 60));
    m_refreshTips->setNumberOfLines(2);
    m_refreshTips->setLineBreakMode(ui::Label::LineBreakMode::WordWrap);
    m_refreshTips->setText(hint);
    m_refreshTips->setFont(ui::Font::systemFont(17));
    m_refreshTips->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#898989")));
    m_refreshTips->setTextAlignment(Qt::AlignHCenter);
    m_refreshTips->setAutoresizingMask(kSideMargins);

    // The error text lies on top of the hint.
    addSubview(m_refreshTips);
    addSubview(m_errLabel);
}

void NetErroViewBase::setTipText(const QString& text)
{
    // Before build there is no label, and the text is dropped.
    if (m_refreshTips)
        m_refreshTips->setText(text);
}
