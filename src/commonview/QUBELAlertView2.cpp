/*
 * Builds the dialog in two stages: the constructors only prepare two labels and a list of
 * captions, and the first showInView measures and stacks the views. Widths, title size and gaps
 * come from getters that ask the delegate first, so the delegate, texts and captions must be in
 * place before that first showing to shape the layout. A button's tag carries its caption index
 * from createButtonsView to btnClick, which reports it to the delegate and then ends the dialog's
 * life.
 */
#include "commonview/QUBELAlertView2.h"

#include "commonview/StretchableImageView.h"
#include "commonview/WidgetArtwork.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIColorColorEx.h"
#include "foundation/UIFontMXFont.h"
#include "foundation/UIImageUtil.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include <QFontMetricsF>
#include <cmath>

namespace {
constexpr int kMaxButtons = 3;
// Stands between buttons and also at both ends of the row, so n buttons need n + 1 gaps.
constexpr qreal kButtonGap = 10;
constexpr qreal kButtonHeight = 35;
} // namespace

QImage QUBELAlertView2Delegate::btnImage(unsigned index) const
{
    if (index == 0)
        return WidgetArtwork::skinned(QStringLiteral("Popupbox_btn_nomal.png"));
    if (index == 1)
        return WidgetArtwork::skinned(QStringLiteral("Popupbox_btn_press.png"));
    return {};
}

// Starts with an empty frame, which showInView replaces. The labels already exist here so that a
// host can restyle them through titleLabel() and messageLabel() before the layout measures their
// fonts and texts.
QUBELAlertView2::QUBELAlertView2()
    : ui::View(QRectF())
{
    m_backGroupImg = WidgetArtwork::named(QStringLiteral("Popupbox_bgImage.png"));
    m_titleLabel = new ui::Label;
    m_titleLabel->setTextAlignment(Qt::AlignLeft);
    m_titleLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#1b1b1b")));
    m_titleLabel->setFont(UIFontMXFont::MXFontWithSize(17));
    m_messageLabel = new ui::Label;
    m_messageLabel->setTextAlignment(Qt::AlignLeft);
    m_messageLabel->setTextColor(UIColorColorEx::colorWithHexString(QStringLiteral("#3c3c3c")));
    m_messageLabel->setFont(UIFontMXFont::MXFontWithSize(16));
    // Breaking at any character matches the line count made for the message view, which divides
    // the text's width by the label's width. Breaking between words could need more lines than
    // were counted.
    m_messageLabel->setLineBreakMode(ui::Label::LineBreakMode::CharacterWrap);
}

QUBELAlertView2::~QUBELAlertView2()
{
    // The labels wait outside the view tree until the content is built; until then they are ours.
    for (ui::Label* label : {m_titleLabel, m_messageLabel}) {
        // A label with a superview is left to the view tree. The message label can lack one even
        // after the content is built, when the delegate supplied its own message view and did not
        // use the label.
        if (label && !label->superview())
            delete label;
    }
}

QUBELAlertView2::QUBELAlertView2(const QString& title, const QString& message, QUBELAlertView2Delegate* delegate,
                                 const QStringList& buttonTitles)
    : QUBELAlertView2()
{
    m_titleLabel->setText(title);
    m_messageLabel->setText(message);
    for (const QString& caption : buttonTitles)
        addBtnTitle(caption);
    setDelegate(delegate);
}

unsigned QUBELAlertView2::addBtnTitle(const QString& title)
{
    m_buttonCaption.append(title);
    // Buttons report their position in the list, not this value: after adding "OK" twice the
    // second call returns 0, while the second button reports 1.
    return unsigned(m_buttonCaption.indexOf(title));
}

bool QUBELAlertView2::show()
{
    ui::Window* window = ui::Window::keyWindow();
    // On false nothing was added or built, and the dialog stays with the caller, since only a
    // button tap deletes it.
    if (!window)
        return false;
    showInView(window->overlayView());
    return true;
}

void QUBELAlertView2::showInView(ui::View* view)
{
    if (!view)
        return;
    // The frame has to be set before buildContent, which sizes the cover and centres the panel
    // from bounds().
    setFrame(view->bounds());
    setBackgroundColor(Qt::transparent);
    view->addSubview(this);
    // Built once: showing again, elsewhere, moves the same content.
    if (!m_panel)
        buildContent();
}

// The fallbacks here and in the getters below repeat the defaults of QUBELAlertView2Delegate.
// Change both together, or a dialog without a delegate will differ from one whose delegate
// overrides nothing.
QSizeF QUBELAlertView2::titleSize() const { return delegate() ? delegate()->titleSize() : QSizeF(230, 48); }
qreal QUBELAlertView2::messageWidth() const { return delegate() ? delegate()->messageWidth() : 230; }
qreal QUBELAlertView2::alerViewWidth() const { return delegate() ? delegate()->alerViewWidth() : 255; }
qreal QUBELAlertView2::viewDistanceWithViewIndex(unsigned index) const
{
    return delegate() ? delegate()->viewDistanceWithViewIndex(index) : 15;
}
qreal QUBELAlertView2::btnViewWidth() const { return delegate() ? delegate()->btnViewWidth() : 240; }
QImage QUBELAlertView2::btnImage(unsigned index) const
{
    return delegate() ? delegate()->btnImage(index) : QUBELAlertView2Delegate().btnImage(index);
}

// Stacks the parts from the top and then centres the panel. With the default measures and a
// message 20 high: title 48 + 15 = 63, message to 83 + 15 = 98, buttons to 133 + 20 = 153. In a
// 1024 x 768 view a panel 153 high lands at (384.5, 307.5).
void QUBELAlertView2::buildContent()
{
    const QRectF r = bounds();
    auto* cover = new ui::View(QRectF(0, 0, r.width(), r.height()));
    cover->setBackgroundColor(QColor::fromRgbF(0.16f, 0.17f, 0.21f, 0.5f));
    addSubview(cover);

    qreal y = 0;
    ui::View* title = createTitleView(0);
    y += title->height() + viewDistanceWithViewIndex(0);
    ui::View* message = createMessageViewWithQUBELAlertView(this);
    // Only y is changed: a message view from the delegate keeps its own x and size, and its height
    // pushes the buttons down, so it must be sized before it is returned.
    message->setFrame(QRectF(QPointF(message->frame().x(), y), message->size()));
    y += message->height() + viewDistanceWithViewIndex(1);
    m_buttonRow = createButtonsView(y);
    y += m_buttonRow->height() + bottomsDistance();

    const qreal aw = alerViewWidth();
    const QSizeF imageSize = ui::ImageView::pointSize(m_backGroupImg);
    // The panel is never lower than its background image. If y is 153 and the image is 180 high, h
    // is 180 and the button row moves from 98 to 180 - 20 - 35 = 125, so the spare height falls
    // between message and buttons.
    const qreal h = imageSize.height() >= y ? imageSize.height() : y;
    m_buttonRow->setFrame(
        QRectF(QPointF(m_buttonRow->frame().x(), h - bottomsDistance() - m_buttonRow->height()), m_buttonRow->size()));

    m_panel = new ui::View(QRectF((r.width() - aw) / 2, (r.height() - h) / 2, aw, h));
    m_panel->addSubview(new StretchableImageView(QRectF(0, 0, aw, h), m_backGroupImg, int(imageSize.width() / 2),
                                                 int(imageSize.height() / 2)));
    ui::View* line = createLineView();
    // The line spans the whole panel, wider than the title view, and lies at the top of the gap
    // below the title.
    line->setFrame(0, titleSize().height(), aw, 1);
    for (ui::View* part : {line, title, message, m_buttonRow})
        m_panel->addSubview(part);
    addSubview(m_panel);
}

ui::View* QUBELAlertView2::createTitleView(qreal y)
{
    const QSizeF ts = titleSize();
    auto* view = new ui::View(QRectF((alerViewWidth() - ts.width()) / 2, y, ts.width(), ts.height()));
    const qreal oneLine = QFontMetricsF(m_titleLabel->font()).horizontalAdvance(m_titleLabel->text());
    // One more line than the number of full widths: a 500 wide title in 230 gives 2 + 1 = 3 lines,
    // and one exactly 230 wide gives 2. The view's height stays that of titleSize() whatever the
    // count.
    m_titleLabel->setNumberOfLines(int(std::trunc(oneLine / ts.width())) + 1);
    m_titleLabel->setFrame(0, 0, ts.width(), ts.height());
    view->addSubview(m_titleLabel);
    return view;
}

ui::View* QUBELAlertView2::createMessageViewWithQUBELAlertView(QUBELAlertView2* dialog)
{
    // The delegate's view wins; a null answer falls through to the built-in label below.
    if (QUBELAlertView2Delegate* d = delegate()) {
        if (ui::View* own = d->createMessageViewWithQUBELAlertView(dialog))
            return own;
    }
    const qreal mw = messageWidth();
    const QFontMetricsF metrics(m_messageLabel->font());
    int lines = 0;
    qreal lineHeight = 0;
    // Each paragraph is measured by itself, because a line break ends a line however short it is.
    // An empty piece still counts as one line, so blank lines keep their height and an empty
    // message takes one line. The width is the divisor, so a delegate must answer more than zero.
    for (const QString& piece : m_messageLabel->text().split(u'\n')) {
        lines += int(std::trunc(metrics.horizontalAdvance(piece) / mw)) + 1;
        lineHeight = qMax(lineHeight, metrics.height());
    }
    m_messageLabel->setNumberOfLines(lines);
    auto* view = new ui::View(QRectF((alerViewWidth() - mw) / 2, 0, mw, lineHeight * lines));
    m_messageLabel->setFrame(0, 0, mw, lineHeight * lines);
    view->addSubview(m_messageLabel);
    return view;
}

ui::View* QUBELAlertView2::createButtonsView(qreal y)
{
    const qreal aw = alerViewWidth(), bw = btnViewWidth();
    auto* row = new ui::View(QRectF((aw - bw) / 2, y, bw, kButtonHeight));
    const int n = int(qMin<qsizetype>(m_buttonCaption.size(), kMaxButtons));
    // Without captions the empty row still has its full height, so the panel is laid out as if
    // buttons were there.
    if (n == 0)
        return row;
    // With the default row width of 240, one button is 220 wide, two are 105 each and three about
    // 66.7 each.
    const qreal w = (bw - (n + 1) * kButtonGap) / n;
    // toSize() rounds to whole numbers, 66.7 to 67. The images are resized once and shared by all
    // the buttons in the row.
    const QSize imageSize = QSizeF(w, kButtonHeight).toSize();
    const QImage normal = UIImageUtil::reSizeImage(btnImage(0), imageSize);
    const QImage pressed = UIImageUtil::reSizeImage(btnImage(1), imageSize);
    for (int i = 0; i < n; ++i) {
        auto* button = new ui::Button(QRectF(kButtonGap + i * (kButtonGap + w), 0, w, kButtonHeight));
        button->setTag(i);
        button->titleLabel()->setFont(UIFontMXFont::MXFontWithSize(15));
        button->setBackgroundImage(normal);
        button->setBackgroundImage(pressed, ui::Control::Highlighted);
        button->setTitleColor(MXCommonTools::colorWithHexString(QStringLiteral("#414141")));
        button->setTitle(m_buttonCaption[i]);
        button->addTarget(
            ui::Control::TouchUpInside, [this, button] { btnClick(button); }, this);
        row->addSubview(button);
    }
    return row;
}

ui::View* QUBELAlertView2::createLineView()
{
    auto* line = new ui::View;
    // The skin is read when the line is made, so a later change of skin does not recolour a dialog
    // already built. Numbers other than 1 and 2 take the last colour.
    const int skin = MXCommonTools::getCurrentSkin();
    const char* colour = skin == 1 ? "#00aeef" : skin == 2 ? "#f46f7b" : "#de0f7f";
    line->setBackgroundColor(UIColorColorEx::colorWithHexString(QString::fromLatin1(colour)));
    return line;
}

// Sends both messages, the one with the index alone first. The delegate is fetched again for the
// second, as the first may have replaced or cleared it. Neither call may delete the dialog,
// because it is still used afterwards, and a host must drop its pointer once the tap is over.
void QUBELAlertView2::btnClick(ui::Button* sender)
{
    const unsigned index = unsigned(sender->tag());
    if (QUBELAlertView2Delegate* d = delegate())
        d->clickBtnIndex(index);
    if (QUBELAlertView2Delegate* d = delegate())
        d->QUBELAlertView2_clickBtnIndex(this, index);
    // Gone after any tap; deleted once the tap that got here has returned.
    removeFromSuperview();
    deleteLater();
}
