/*
 * Builds alert dialogs from one table of layouts: a dimming layer, a centred panel image, and on
 * the panel a title, a message and up to two buttons. Each init function calls make with its
 * variant; make picks the table row and the frames, the constructor creates the dimming layer, and
 * build fills in the rest. A tap runs send, which turns the button's action into one delegate
 * call. The setters change the labels and buttons that build has left in the member pointers, some
 * of which stay null in variants without that part.
 */
#include "commonview/QUBELAlertView.h"

#include "commonview/StretchableImageView.h"
#include "commonview/WidgetArtwork.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include <cmath>

// What a button's tap means. A table row stores it as an int, addButton turns it back into an
// Action and send picks the delegate method, so a new value needs a case in send.
enum class QUBELAlertView::Action {
    OnChickOK,
    OnChickCancel,
    OnChickAdd,
    onclickCancelBtn,
    onNeedLoginOK,
    onNeedLoginCancel,
    onNotLoginVipOK,
    onNotLoginVipCancel,
    onOfflineLoginOK,
    onOfflineLoginCancel,
    onOfflineClickOK,
    onOfflineClickedCancel,
    onOfflineTipsClick,
    onSuperMusicCacheLimitConfirm,
    onNetlistFileSizeLimitConfirm,
    onNoRightDownConfirm,
    onNoCheckDownExceptionConfirm,
    onCheckDownRefusedConfirm,
};

// The parts of a variant's description.
enum class QUBELAlertView::Look { Framed, Plain, Tall };
// The dimming layer's frame: (0, 0, screen height, 580), (0, 0, 320, screen height),
// (0, 0, 320, 580), the caller's frame, or (0, 0, 320, the dialog's own height).
enum class QUBELAlertView::Dim { ScreenBy580, Narrow, NarrowBy580, Caller, NarrowOwnHeight };

// A width below zero stands for the panel width less that much.
struct QUBELAlertView::Box {
    qreal x, y, w, h;
    // The box {22, 56, -44, 80} in a panel 284 wide becomes 240 wide, which leaves the same 22 on
    // the right as on the left.
    QRectF in(qreal panelWidth) const { return QRectF(x, y, w < 0 ? panelWidth + w : w, h); }
};

struct QUBELAlertView::Text {
    const char* text; // null: none (set later, or the caller's)
    Box frame;
    qreal size;
    const char* colour; // null: the label's default, black
    int lines;
};

struct QUBELAlertView::ButtonLook {
    const char* title;
    Box frame;
    int action;
};

namespace {

const char* const kOk = "确 定";
const char* const kCancel = "取 消";
const char* const kLogin = "登 录";
constexpr const char* kTall = "alert_bg_vipRegister";

} // namespace

struct QUBELAlertView::Layout {
    Look look;
    // When false, the dialog starts at the origin, 320 wide and as tall as the screen, and a frame
    // given to make is ignored.
    bool callerFrame;
    Dim dim;
    // Given by the three framed rows; the others leave it empty.
    QSizeF panel;  // empty: the panel image's own size
    QRectF rule;   // framed look only
    bool hasTitle; // false: the variant shows its title in the message label
    Text title;
    Text message;
    int buttonCount;
    ButtonLook buttons[2];
    const char* buttonColour; // null: black
    qreal buttonFontSize;     // 0: the button's default
    const char* panelImage;
};

// The variants, in the order of the Variant enumeration.
// clang-format off
const QUBELAlertView::Layout QUBELAlertView::kLayouts[] = {
    // Confirm
    {Look::Framed, true, Dim::ScreenBy580, {269, 166}, {1.5, 41, 265.5, 1}, true,
     {"提示", {19, 13, 200, 25}, 17, "#1b1b1b", 1}, {nullptr, {19, 50, 226, 53}, 16, "#3c3c3c", 3}, 2,
     {{kOk, {14, 110, 113, 36}, int(Action::OnChickOK)}, {kCancel, {142, 110, 113, 36}, int(Action::OnChickCancel)}}, "#414141", 0, "Popupbox_bgImage.png"},
    // ConfirmTitle
    {Look::Framed, true, Dim::Narrow, {269, 159}, {1.5, 41, 265.5, 1}, false, {nullptr, {}, 0, nullptr, 1},
     {nullptr, {10, 0, 200, 41}, 18, "#1b1b1b", 1}, 2,
     {{kOk, {14, 107, 113, 36}, int(Action::OnChickAdd)}, {kCancel, {142, 107, 113, 36}, int(Action::OnChickCancel)}}, "#414141", 0, "Popupbox_bgImage.png"},
    // OffLine
    {Look::Framed, false, Dim::ScreenBy580, {258, 170}, {1.5, 41, 256, 1}, true,
     {"离线提示", {10, 11, 200, 25}, 18, "#1b1b1b", 1}, {nullptr, {19, 51.5, 226, 60}, 16, "#3c3c3c", 3}, 2,
     {{kOk, {10, 115, 113, 36}, int(Action::onOfflineClickOK)}, {kCancel, {133, 115, 113, 36}, int(Action::onOfflineClickedCancel)}}, "#414141", 0, "Popupbox_bgImage.png"},
    // NoButton
    {Look::Plain, true, Dim::NarrowBy580, {}, {}, true, {"提示", {40, 13, 200, 25}, 17, nullptr, 1},
     {nullptr, {36, 45, 200, 50}, 16, nullptr, 2}, 0, {}, nullptr, 0, "alert_bg_qubel.png"},
    // ConfirmMessage
    {Look::Plain, true, Dim::Caller, {}, {}, true, {"提示", {40, 13, 200, 25}, 17, nullptr, 1},
     {nullptr, {16, 45, 226, 50}, 12, nullptr, 3}, 2,
     {{kOk, {14, 107, 112, 33}, int(Action::OnChickAdd)}, {kCancel, {131, 107, 112, 33}, int(Action::OnChickCancel)}}, nullptr, 0, "alert_bg_qubel.png"},
    // NoSureButton
    {Look::Plain, true, Dim::NarrowBy580, {}, {}, true, {"提示", {40, 13, 200, 25}, 17, nullptr, 1},
     {nullptr, {36, 38, 200, 50}, 16, "#3c3c3c", 2}, 1, {{kOk, {18, 100, 220, 38}, int(Action::OnChickCancel)}}, nullptr, 0,
     "alert_bg_qubel.png"},
    // SuperMusicCacheLimit
    {Look::Plain, false, Dim::NarrowBy580, {}, {}, true, {"下载提示", {40, 13, 200, 25}, 17, nullptr, 1},
     {"您今日超高品质下载体验次数不足，请下载其它品质歌曲", {22, 48, 200, 50}, 16, "#262626", 2}, 1,
     {{kOk, {18, 100, 220, 38}, int(Action::onSuperMusicCacheLimitConfirm)}}, nullptr, 0, "alert_bg_qubel.png"},
    // NetListFileSizeLimit
    {Look::Plain, false, Dim::NarrowBy580, {}, {}, true, {"收藏提示", {40, 13, 200, 25}, 17, nullptr, 1},
     {"网络收藏文件总大小超过5G上限，请先移出部分歌曲", {22, 48, 200, 50}, 16, "#262626", 2}, 1,
     {{kOk, {18, 100, 220, 38}, int(Action::onNetlistFileSizeLimitConfirm)}}, nullptr, 0, "alert_bg_qubel.png"},
    // NoRightToDown
    {Look::Plain, false, Dim::NarrowBy580, {}, {}, true, {"下载提示", {40, 13, 200, 25}, 17, nullptr, 1},
     {"您还没有下载权限，请先登录或升级会员", {22, 48, 200, 50}, 16, "#262626", 2}, 1,
     {{kOk, {18, 100, 220, 38}, int(Action::onNoRightDownConfirm)}}, nullptr, 0, "alert_bg_qubel.png"},
    // CheckDownException
    {Look::Plain, false, Dim::NarrowBy580, {}, {}, true, {"下载提示", {40, 13, 200, 25}, 17, nullptr, 1},
     {"下载出错，请稍后重试", {22, 48, 200, 50}, 16, "#262626", 2}, 1, {{kOk, {18, 100, 220, 38}, int(Action::onNoCheckDownExceptionConfirm)}}, nullptr,
     0, "alert_bg_qubel.png"},
    // CheckDownRefused
    {Look::Tall, false, Dim::NarrowBy580, {}, {}, true, {"下载提示", {40, 16.5, 200, 25}, 17, nullptr, 1},
     {nullptr, {24, 48, 240, 80}, 16, "#262626", 0}, 1, {{kOk, {32, 137, 220, 38}, int(Action::onCheckDownRefusedConfirm)}}, nullptr, 0,
     "alert_bg_vipRegister.png"},
    // GoToLogin
    {Look::Tall, false, Dim::NarrowOwnHeight, {}, {}, true, {"提示", {40, 16.5, 200, 25}, 18, "0x2b2b2b", 1},
     {"320k高品音质下载，需要登录Mubix帐号", {22, 56, -44, 80}, 16, "#262626", 0}, 2,
     {{kLogin, {22, 139, 113, 33}, int(Action::onNeedLoginOK)}, {kCancel, {151, 139, 113, 33}, int(Action::onNeedLoginCancel)}}, "#1f1f1f", 15, kTall},
    // NeedLogin
    {Look::Tall, false, Dim::NarrowOwnHeight, {}, {}, true, {"下载提示", {40, 16.5, 200, 25}, 18, "0x2b2b2b", 1},
     {"立即登录Mubix帐号，享受音乐下载服务", {22, 56, -44, 80}, 16, "#262626", 0}, 2,
     {{kLogin, {22, 139, 113, 33}, int(Action::onNeedLoginOK)}, {kCancel, {151, 139, 113, 33}, int(Action::onNeedLoginCancel)}}, "#1f1f1f", 15, kTall},
    // NeedLoginForCaching
    {Look::Tall, false, Dim::NarrowOwnHeight, {}, {}, true, {"边听边存", {40, 16.5, 200, 25}, 18, "0x2b2b2b", 1},
     {"登录后才能使用边听边存功能", {22, 56, -44, 80}, 16, "#262626", 0}, 2,
     {{kLogin, {22, 139, 113, 33}, int(Action::onNotLoginVipOK)}, {kCancel, {151, 139, 113, 33}, int(Action::onNotLoginVipCancel)}}, "#1f1f1f", 15, kTall},
    // OfflineNotLogin
    {Look::Tall, false, Dim::NarrowOwnHeight, {}, {}, true, {"离线提示", {40, 16.5, 200, 25}, 18, "0x2b2b2b", 1},
     {"立即登录Mubix帐号，享受离线播放服务", {22, 56, -44, 80}, 16, "#262626", 0}, 2,
     {{kLogin, {22, 139, 113, 33}, int(Action::onOfflineLoginOK)}, {kCancel, {151, 139, 113, 33}, int(Action::onOfflineLoginCancel)}}, "#1f1f1f", 15, kTall},
    // OfflineTip
    {Look::Tall, false, Dim::NarrowBy580, {}, {}, true, {"离线提示", {40, 13, 200, 25}, 17, nullptr, 1},
     {"离线收听已开启", {22, 56, -44, 80}, 16, "#262626", 0}, 1, {{kOk, {28, 139, 220, 33}, int(Action::onOfflineTipsClick)}}, nullptr, 0,
     kTall},
    // DelectIpodMusic
    {Look::Tall, false, Dim::NarrowOwnHeight, {}, {}, true, {"提示", {40, 15, 200, 25}, 18, "0x2b2b2b", 1},
     {nullptr, {29, 53, -44, 95}, 15, "#262626", 3}, 1, {{kOk, {39, 139, -78, 33}, int(Action::onclickCancelBtn)}}, nullptr, 0, kTall},
};
// clang-format on

namespace {

QColor colour(const char* hex, const QColor& fallback = Qt::black)
{
    return hex ? MXCommonTools::colorWithHexString(QString::fromLatin1(hex)) : fallback;
}

QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

} // namespace

qreal QUBELAlertView::screenHeight() { return std::trunc(ui::Window::kLongSide); }

QUBELAlertView::QUBELAlertView(Variant variant, const QRectF& frame, const QRectF& dimFrame)
    : ui::View(frame)
    , m_variant(variant)
{
    setBackgroundColor(Qt::transparent);
    // Created here with its frame but added by build, once there is a panel to put it behind.
    m_alphaview = new ui::View(dimFrame);
    m_alphaview->setBackgroundColor(Qt::black);
    m_alphaview->setAlpha(0.3);
}

QUBELAlertView* QUBELAlertView::make(Variant variant, const QRectF& callerFrame, const QString& argument)
{
    // The variant's number is the row index, so the enumeration and kLayouts must change together.
    const Layout& layout = kLayouts[int(variant)];
    const qreal sh = screenHeight();
    const QRectF frame = layout.callerFrame ? callerFrame : QRectF(0, 0, 320, sh);
    QRectF dim;
    switch (layout.dim) {
    case Dim::ScreenBy580: dim = QRectF(0, 0, sh, 580); break;
    case Dim::Narrow: dim = QRectF(0, 0, 320, sh); break;
    case Dim::NarrowBy580: dim = QRectF(0, 0, 320, 580); break;
    case Dim::Caller: dim = callerFrame; break;
    // The variants using this take no caller frame, so their height is the screen's and the result
    // equals Narrow.
    case Dim::NarrowOwnHeight: dim = QRectF(0, 0, 320, frame.height()); break;
    }
    auto* dialog = new QUBELAlertView(variant, frame, dim);
    dialog->build(layout, argument);
    return dialog;
}

void QUBELAlertView::build(const Layout& layout, const QString& argument)
{
    // The panel: framed panels have the variant's size, the others their image's.
    const bool stretchable = m_variant == Variant::ConfirmTitle;
    // ConfirmTitle takes its image from WidgetArtwork::named and stretches it; the other variants
    // ask for the skinned one.
    const QImage panelImage = stretchable ? WidgetArtwork::named(QString::fromLatin1(layout.panelImage))
                                          : WidgetArtwork::skinned(QString::fromLatin1(layout.panelImage));
    QSizeF panelSize = layout.panel;
    // The image's own width loses its fraction while the height keeps it: 257.5 by 160.5 becomes
    // 257 by 160.5.
    if (panelSize.isEmpty())
        panelSize = QSizeF(std::trunc(ui::ImageView::pointSize(panelImage).width()),
                           ui::ImageView::pointSize(panelImage).height());
    // The stretchable view gets its image with the frame, the plain one just below. ConfirmTitle's
    // panel also ends up 40 points above the dialog's centre.
    m_alertBG = stretchable ? new StretchableImageView(QRectF(QPointF(0, 0), panelSize), panelImage, 10, 10)
                            : new ui::ImageView(QRectF(QPointF(0, 0), panelSize));
    if (!stretchable)
        m_alertBG->setImage(panelImage);
    // The panel centres on the dialog's own centre property, its middle in its parent's space.
    m_alertBG->setCenter(frame().center() - QPointF(0, stretchable ? 40 : 0));
    m_alertBG->setAlpha(1.0);
    addSubview(m_alertBG);
    const qreal w = panelSize.width();

    if (layout.look == Look::Framed) {
        m_headBottomLineView = new ui::View(layout.rule);
        // Must follow the creation of the line, as the function returns at once while the pointer
        // is null.
        setBottomLineColor();
        m_alertBG->addSubview(m_headBottomLineView);
    }
    // Skipped for ConfirmTitle, whose title arrives as the argument and goes into the message
    // label, placed and styled as a heading.
    if (layout.hasTitle) {
        auto* title = new ui::Label(layout.title.frame.in(w));
        title->setTextAlignment(Qt::AlignLeft);
        title->setText(text(layout.title.text));
        title->setFont(UIFontMXFont::MXFontWithSize(layout.title.size));
        title->setTextColor(colour(layout.title.colour));
        m_alertBG->addSubview(title);
        // Other variants keep no pointer to their title, so setTitleStr has no effect on them.
        if (m_variant == Variant::DelectIpodMusic)
            m_titleLabel = title;
    }
    // Made in every variant, so the message setters use the pointer without a check.
    m_messageLabel = new ui::Label(layout.message.frame.in(w));
    m_messageLabel->setTextAlignment(Qt::AlignLeft);
    m_messageLabel->setNumberOfLines(layout.message.lines);
    m_messageLabel->setTextColor(colour(layout.message.colour));
    m_messageLabel->setFont(UIFontMXFont::MXFontWithSize(layout.message.size));
    // A text in the row wins over the argument. Confirm, OffLine, NoSureButton and DelectIpodMusic
    // have no text in the row and their init functions pass none, so the message has to be set
    // after creation.
    m_messageLabel->setText(layout.message.text ? text(layout.message.text) : argument);
    m_alertBG->addSubview(m_messageLabel);

    // The first button goes into m_okButton whatever its action, so NoSureButton's lone button is
    // found there although a tap on it sends OnChickCancel.
    for (int i = 0; i < layout.buttonCount; ++i) {
        ui::Button* button = addButton(layout, i);
        (i == 0 ? m_okButton : m_cancelButton) = button;
    }
    // Touches have to be let into the panel to reach its buttons; NoButton leaves the setting
    // alone.
    if (layout.buttonCount > 0)
        m_alertBG->setUserInteractionEnabled(true);
    // The panel must already be a subview here, as the dimming layer is placed relative to it;
    // above the panel it would darken the panel too.
    insertSubviewBelow(m_alphaview, m_alertBG);
}

ui::Button* QUBELAlertView::addButton(const Layout& layout, int index)
{
    const ButtonLook& kind = layout.buttons[index];
    const bool framed = layout.look == Look::Framed;
    auto* button = new ui::Button(kind.frame.in(m_alertBG->width()));
    // Plain and Tall share one pair of button images; framed panels have their own.
    button->setBackgroundImage(
        WidgetArtwork::skinned(QString::fromLatin1(framed ? "Popupbox_btn_nomal.png" : "alert_cancel_default.png")));
    button->setBackgroundImage(
        WidgetArtwork::skinned(QString::fromLatin1(framed ? "Popupbox_btn_press.png" : "alert_cancel_pressed.png")),
        ui::Control::Highlighted);
    button->setTitleColor(colour(layout.buttonColour));
    button->setTitle(text(kind.title));
    // In a pair the first button has tag 0 and the second 1; a lone button gets 1, the tag of a
    // pair's cancel button.
    button->setTag(layout.buttonCount == 2 ? index : 1);
    // Set by the four login dialogs; the others keep the button's own font.
    if (layout.buttonFontSize > 0)
        button->titleLabel()->setFont(UIFontMXFont::MXFontWithSize(layout.buttonFontSize));
    const auto action = Action(kind.action);
    button->addTarget(
        ui::Control::TouchUpInside, [this, action, button] { send(action, button); }, this);
    m_alertBG->addSubview(button);
    return button;
}

void QUBELAlertView::send(Action action, ui::Button* sender)
{
    // Read at each tap, so a delegate set after creation works, and without one the tap is
    // dropped. This function does not close the dialog itself, so that is left to the delegate.
    QUBELAlertViewDelete* d = m_delegate.get();
    if (!d)
        return;
    // There is no default case, so a compiler can warn when an action is added without one here.
    switch (action) {
    case Action::OnChickOK: d->OnChickOK(sender); break;
    case Action::OnChickCancel: d->OnChickCancel(sender); break;
    case Action::OnChickAdd: d->OnChickAdd(sender); break;
    case Action::onclickCancelBtn: d->onclickCancelBtn(sender); break;
    case Action::onNeedLoginOK: d->onNeedLoginOK(sender); break;
    case Action::onNeedLoginCancel: d->onNeedLoginCancel(sender); break;
    case Action::onNotLoginVipOK: d->onNotLoginVipOK(sender); break;
    case Action::onNotLoginVipCancel: d->onNotLoginVipCancel(sender); break;
    case Action::onOfflineLoginOK: d->onOfflineLoginOK(sender); break;
    case Action::onOfflineLoginCancel: d->onOfflineLoginCancel(sender); break;
    // The delegate's method is spelled onOfflineClickedOK, unlike the action.
    case Action::onOfflineClickOK: d->onOfflineClickedOK(sender); break;
    case Action::onOfflineClickedCancel: d->onOfflineClickedCancel(sender); break;
    case Action::onOfflineTipsClick: d->onOfflineTipsClick(sender); break;
    case Action::onSuperMusicCacheLimitConfirm: d->onSuperMusicCacheLimitConfirm(sender); break;
    // Here too the spelling differs: Netlist in the action, NetList in the delegate.
    case Action::onNetlistFileSizeLimitConfirm: d->onNetListFileSizeLimitConfirm(sender); break;
    case Action::onNoRightDownConfirm: d->onNoRightDownConfirm(sender); break;
    case Action::onNoCheckDownExceptionConfirm: d->onNoCheckDownExceptionConfirm(sender); break;
    case Action::onCheckDownRefusedConfirm: d->onCheckDownRefusedConfirm(sender); break;
    }
}

// Its OK button reports OnChickOK; ConfirmTitle and ConfirmMessage use OnChickAdd instead.
QUBELAlertView* QUBELAlertView::initWithFrame(const QRectF& frame) { return make(Variant::Confirm, frame); }
QUBELAlertView* QUBELAlertView::initinitWithFrameTitle(const QRectF& frame, const QString& title)
{
    // The title travels as make's argument and fills the message label, so a later SetMessage or
    // setContentStr would replace the title.
    return make(Variant::ConfirmTitle, frame, title);
}
// The empty frame is a placeholder, as this row ignores it; the message has to be set afterwards.
QUBELAlertView* QUBELAlertView::initOffLine() { return make(Variant::OffLine, {}); }
QUBELAlertView* QUBELAlertView::initWithNoUIButtonFrameMessage(const QRectF& frame, const QString& message)
{
    // With no button there is no tap to report, so the caller has to take the dialog away itself.
    return make(Variant::NoButton, frame, message);
}
QUBELAlertView* QUBELAlertView::initinitWithFrameMessage(const QRectF& frame, const QString& message)
{
    return make(Variant::ConfirmMessage, frame, message);
}
QUBELAlertView* QUBELAlertView::initNoSureBtnWithFrame(const QRectF& frame)
{
    return make(Variant::NoSureButton, frame);
}
QUBELAlertView* QUBELAlertView::initSuperMusicCacheLimit() { return make(Variant::SuperMusicCacheLimit, {}); }
QUBELAlertView* QUBELAlertView::initNetListFileSizeLimit() { return make(Variant::NetListFileSizeLimit, {}); }
QUBELAlertView* QUBELAlertView::initNoRightToDown() { return make(Variant::NoRightToDown, {}); }
QUBELAlertView* QUBELAlertView::initCheckDownException() { return make(Variant::CheckDownException, {}); }
QUBELAlertView* QUBELAlertView::initCheckDownRefused(const QString& message)
{
    return make(Variant::CheckDownRefused, {}, message);
}
// Shares onNeedLoginOK and onNeedLoginCancel with NeedLogin, so a delegate that must tell the two
// apart cannot do it by the method.
QUBELAlertView* QUBELAlertView::initGoToLogin() { return make(Variant::GoToLogin, {}); }
QUBELAlertView* QUBELAlertView::initNeedLogin() { return make(Variant::NeedLogin, {}); }
// Reports through the onNotLoginVip pair, not onNeedLogin.
QUBELAlertView* QUBELAlertView::initNeedLoginForCaching() { return make(Variant::NeedLoginForCaching, {}); }
QUBELAlertView* QUBELAlertView::initOfflineNotLogin() { return make(Variant::OfflineNotLogin, {}); }
QUBELAlertView* QUBELAlertView::initOfflineTip() { return make(Variant::OfflineTip, {}); }
// Starts without a message; setDelectIpodMessageLabel or setDelectIpodMessageLabelWithNum can fill
// it.
QUBELAlertView* QUBELAlertView::initDelectIpodMusicViewAlert() { return make(Variant::DelectIpodMusic, {}); }

void QUBELAlertView::SetMessage(const QString& message)
{
    m_messageLabel->setText(message);
    // Unlike setContentStr, this also makes a text that is too long lose its middle, and the
    // setting stays for later texts.
    m_messageLabel->setLineBreakMode(ui::Label::LineBreakMode::TruncateMiddle);
}

void QUBELAlertView::setContentStr(const QString& message) { m_messageLabel->setText(message); }

void QUBELAlertView::setTitleStr(const QString& title)
{
    if (m_titleLabel)
        m_titleLabel->setText(title);
}

// Renames the first button: the lone one, or in a pair the one that confirms.
void QUBELAlertView::setCancelBtnTitel(const QString& title)
{
    if (!m_okButton)
        return;
    // Both states get the title, so that the wording does not change while the button is pressed.
    m_okButton->setTitle(title, ui::Control::Normal);
    m_okButton->setTitle(title, ui::Control::Highlighted);
}

// Replaces the table's size, so a Confirm message goes from 16 down to 13 while a ConfirmMessage
// one goes up from 12.
void QUBELAlertView::setMessageLabelFontSize() { m_messageLabel->setFont(UIFontMXFont::MXFontWithSize(13)); }

void QUBELAlertView::setDelectIpodMessageLabel()
{
    m_messageLabel->setText(QStringLiteral("此歌曲从iTunes中导入,不支持在Mubix中删除。请到iPod音乐或者iTunes中删除"));
}

void QUBELAlertView::setDelectIpodMessageLabelWithNum(int count)
{
    // One arg call fills both %1 markers, so a count of 3 appears in both places.
    m_messageLabel->setText(QStringLiteral("共选择%1首歌曲，%1首iPod歌曲不可删除。").arg(count));
}

void QUBELAlertView::setBottomLineColor()
{
    // Plain and Tall variants have no line.
    if (!m_headBottomLineView)
        return;
    // The skin is read at the time of the call, so an open dialog keeps its line colour until this
    // is called again.
    const bool classicBlue = MXCommonTools::getCurrentSkin() == 1;
    m_headBottomLineView->setBackgroundColor(
        MXCommonTools::colorWithHexString(QString::fromLatin1(classicBlue ? "#00aeef" : "#de0f7f")));
}
