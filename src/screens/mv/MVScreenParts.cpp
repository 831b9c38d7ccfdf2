/*
 * Builds small ready-made views, places them by the parent's size at the time of the call and adds
 * them to it. The returned pointer lets the caller show, change or remove the view later.
 */
#include "screens/mv/MVScreenParts.h"

#include "commonview/HDTipsView.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Label.h"

namespace {
// With the four margins flexible and neither width nor height, a view keeps its size and stays
// centred as the parent is resized.
constexpr int kFlexibleMargins = ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                 | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin;
}

HDTipsView* MVScreenParts::addLoadingTip(ui::View* parent)
{
    const qreal w = parent->width(), h = parent->height();
    // A parent of 1000 x 600 gives x 400 and y 285.
    auto* tip = new HDTipsView(QRectF((w - 200) / 2, (h - 30) / 2, 200, 30));
    tip->setTipContent(QStringLiteral("加载中..."), HDTipsView::Indicator);
    tip->setAutoresizingMask(kFlexibleMargins);
    parent->addSubview(tip);
    return tip;
}

ui::Label* MVScreenParts::addNoResultLabel(ui::View* parent, const QString& keyword)
{
    const qreal w = parent->width(), h = parent->height();
    auto* label = new ui::Label(QRectF(0, (h - 40) / 2, w, 40));
    label->setNumberOfLines(2);
    label->setBackgroundColor(Qt::transparent);
    label->setLineBreakMode(ui::Label::LineBreakMode::TruncateMiddle);
    label->setTextAlignment(Qt::AlignCenter);
    label->setFont(UIFontMXFont::MXFontWithSize(16));
    label->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#212121")));
    label->setAutoresizingMask(kFlexibleMargins);
    label->setText(QStringLiteral("无\"%1\"相关搜索结果").arg(keyword));
    label->setHidden(true);
    parent->addSubview(label);
    return label;
}
