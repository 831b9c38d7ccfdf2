#pragma once

#include "commonview/HDTipsView.h"
#include "platform/Clock.h"
#include "screens/shell/MubixHDViewController.h"
#include "share/SinaWeiboDelegate.h"
#include "share/SinaWeiboRequestDelegate.h"
#include "ui/TextFieldDelegate.h"
#include "ui/WeakDelegate.h"

#include <QImage>
#include <QPointer>

#include "screens/share/WeiBoShareViewControllerHDDelegate.h"
namespace ui {
class Button;
class ImageView;
class Label;
class TextField;
class View;
}

// The microblog share composer: a 600 × 313 panel with the share text, the characters left, and
// send and cancel buttons. Send posts through the application's microblog client (logging in
// first when its login is not valid), with the picture and, once it arrived, the share link after
// the text. The owner closes it when asked. Main thread.
class WeiBoShareViewControllerHD : public MubixHDViewController,
                                   public ui::TextFieldDelegate,
                                   public SinaWeiboDelegate,
                                   public SinaWeiboRequestDelegate {
    Q_OBJECT
public:
    static constexpr qreal kWidth = 600;
    static constexpr qreal kHeight = 313;
    static constexpr qint64 kCloseAfterSuccessMs = 1000;
    static constexpr qint64 kTipMs = 2000;

    WeiBoShareViewControllerHD();
    ~WeiBoShareViewControllerHD() override;

    WeiBoShareViewControllerHDDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(WeiBoShareViewControllerHDDelegate* delegate) { m_delegate.set(delegate); }
    QImage shareImage() const { return m_shareImage; }
    void setShareImage(const QImage& image) { m_shareImage = image; }
    QString catchUrl() const { return m_catchUrl; }
    void setCatchUrl(const QString& link);
    int maxTextCount() const { return m_maxTextCount; }
    void setMaxTextCount(int count) { m_maxTextCount = count; }

    QString text() const;
    void setText(const QString& text);
    // The characters left: the limit minus the text's count (negative when over).
    int charactersLeft() const;
    void CheckHasCount();

    void SenderEvent();
    void CancelEvent();
    void OnSender();
    void UnLock();
    void RemoveTipsView();
    // Slides the composer in from above its place: to 20 pt past it in 0.25 s, back in 0.1 s.
    void StartInAnimation();

    ui::TextField* textView() const { return m_textView; }
    ui::Label* labelHasCount() const { return m_labelHasCount; }
    ui::Label* labelTotleTextCount() const { return m_labelTotleTextCount; }
    ui::Button* buttonSender() const { return m_buttonSender; }
    ui::Button* buttonCancel() const { return m_buttonCancel; }
    ui::View* centerView() const { return m_centerView; }
    HDTipsView* tipsView() const { return m_tipsView; }

    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField*) override;
    void textFieldDidEndEditing(ui::TextField*) override;
    // SinaWeiboDelegate
    void sinaweiboDidLogIn(SinaWeibo*) override;
    // SinaWeiboRequestDelegate
    void requestDidFailWithError(SinaWeiboRequest*, const QString& error) override;
    void requestDidFinishLoadingWithResult(SinaWeiboRequest*, const QVariantMap& result) override;

protected:
    void viewDidLoad() override;

private:
    void buildHeader(ui::View* panel);
    void buildCentre(ui::View* panel);
    void buildButtons(ui::View* panel);
    void showResult(bool succeeded);
    bool loginAgainAfterRefusedToken();

    ui::WeakDelegate<WeiBoShareViewControllerHDDelegate> m_delegate;
    ui::View* m_backgroundView = nullptr;
    ui::View* m_centerView = nullptr;
    ui::ImageView* m_inpuBackView = nullptr;
    ui::Label* m_labelTotleTextCount = nullptr;
    ui::Label* m_labelHasCount = nullptr;
    ui::TextField* m_textView = nullptr;
    ui::Button* m_buttonSender = nullptr;
    ui::Button* m_buttonCancel = nullptr;
    QPointer<HDTipsView> m_tipsView;
    int m_maxTextCount = 130;
    QImage m_shareImage;
    QString m_catchUrl;
    QString m_pendingText;
    bool m_sendWaitsForLogin = false; // a tap on 发送 waits for the saved login to be read
    platform::Clock::TimerId m_closeTimer = 0;
    platform::Clock::TimerId m_tipTimer = 0;
};
