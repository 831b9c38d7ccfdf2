#pragma once

#include "commonview/QUBELAlertViewDelete.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

#include <QVariant>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// A popup dialog built as a plain view: a black dimming layer and a panel image with a title, a
// message and none, one or two buttons. Each factory builds one fixed variant (generic confirms
// and the account and download prompts). A tap is only reported to the delegate: the owner adds
// the dialog to a view and takes it away.
class QUBELAlertView : public ui::View {
    Q_OBJECT
public:
    enum class Variant {
        Confirm,              // initWithFrame:
        ConfirmTitle,         // initinitWithFrame:Title:
        OffLine,              // initOffLine
        NoButton,             // initWithNoUIButtonFrame:Message:
        ConfirmMessage,       // initinitWithFrame:Message:
        NoSureButton,         // initNoSureBtnWithFrame:
        SuperMusicCacheLimit, // initSuperMusicCacheLimit
        NetListFileSizeLimit, // initNetListFileSizeLimit
        NoRightToDown,        // initNoRightToDown
        CheckDownException,   // initCheckDownException
        CheckDownRefused,     // initCheckDownRefused:
        GoToLogin,            // initGoToLogin
        NeedLogin,            // initNeedLogin
        NeedLoginForCaching,  // initNeedLoginForCaching
        OfflineNotLogin,      // initOfflineNotLogin
        OfflineTip,           // initOfflineTip
        DelectIpodMusic,      // initDelectIpodMusicViewAlert
    };

    static QUBELAlertView* initWithFrame(const QRectF& frame);
    static QUBELAlertView* initinitWithFrameTitle(const QRectF& frame, const QString& title);
    static QUBELAlertView* initOffLine();
    static QUBELAlertView* initWithNoUIButtonFrameMessage(const QRectF& frame, const QString& message);
    static QUBELAlertView* initinitWithFrameMessage(const QRectF& frame, const QString& message);
    static QUBELAlertView* initNoSureBtnWithFrame(const QRectF& frame);
    static QUBELAlertView* initSuperMusicCacheLimit();
    static QUBELAlertView* initNetListFileSizeLimit();
    static QUBELAlertView* initNoRightToDown();
    static QUBELAlertView* initCheckDownException();
    static QUBELAlertView* initCheckDownRefused(const QString& message);
    static QUBELAlertView* initGoToLogin();
    static QUBELAlertView* initNeedLogin();
    static QUBELAlertView* initNeedLoginForCaching();
    static QUBELAlertView* initOfflineNotLogin();
    static QUBELAlertView* initOfflineTip();
    static QUBELAlertView* initDelectIpodMusicViewAlert();

    // The height of the tablet's screen, whole points: the frame of the dialogs without one.
    static qreal screenHeight();

    void SetMessage(const QString& text);
    void setContentStr(const QString& text);
    // Only the device-library notice keeps a title label; elsewhere this changes nothing.
    void setTitleStr(const QString& text);
    // Renames the OK button (the sole one, or the left one of two).
    void setCancelBtnTitel(const QString& text);
    void setMessageLabelFontSize();
    void setDelectIpodMessageLabel();
    void setDelectIpodMessageLabelWithNum(int count);
    // The rule under the title: "#00aeef" under the skin "经典蓝色", else "#de0f7f".
    void setBottomLineColor();
    void setskin() {}

    Variant variant() const { return m_variant; }
    ui::ImageView* AlertBG() const { return m_alertBG; }
    ui::Button* OkButton() const { return m_okButton; }
    ui::Button* CancelButton() const { return m_cancelButton; }
    ui::Label* MessageLabel() const { return m_messageLabel; }
    ui::Label* titleLabel() const { return m_titleLabel; }
    ui::View* alphaview() const { return m_alphaview; }
    ui::View* headBottomLineView() const { return m_headBottomLineView; }
    QUBELAlertViewDelete* Alertdelete() const { return m_delegate.get(); }
    void setAlertdelete(QUBELAlertViewDelete* delegate) { m_delegate.set(delegate); }
    QVariant userParam() const { return m_userParam; }
    void setUserParam(const QVariant& param) { m_userParam = param; }

private:
    enum class Look;
    enum class Dim;
    struct Box;
    struct Text;
    struct ButtonLook;
    struct Layout;
    enum class Action;
    static const Layout kLayouts[];

    QUBELAlertView(Variant variant, const QRectF& frame, const QRectF& dimFrame);
    static QUBELAlertView* make(Variant variant, const QRectF& frame, const QString& text = {});
    void build(const Layout& layout, const QString& text);
    ui::Button* addButton(const Layout& layout, int index);
    void send(Action action, ui::Button* sender);

    Variant m_variant;
    ui::ImageView* m_alertBG = nullptr;
    ui::Button* m_cancelButton = nullptr;
    ui::Button* m_okButton = nullptr;
    ui::Label* m_messageLabel = nullptr;
    ui::Label* m_titleLabel = nullptr;
    ui::View* m_alphaview = nullptr;
    ui::View* m_headBottomLineView = nullptr;
    QVariant m_userParam;
    ui::WeakDelegate<QUBELAlertViewDelete> m_delegate;
};
