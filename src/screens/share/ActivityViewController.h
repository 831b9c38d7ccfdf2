#pragma once

#include "commonview/HDTipsView.h"
#include "commonview/NetErrViewDelegate.h"
#include "commonview/NetErroViewBase.h"
#include "screens/shell/MubixHDViewController.h"

#include "ui/EdgeInsets.h"

#include <QPointer>

class ActivityWebView;
class TipBubbleView;
namespace ui {
class Button;
class Label;
class View;
}

// An activity page: a title bar (title, close) over the web area and a bottom bar (back,
// forward, copy link, refresh), laid over the root screen by its opener. A share platform's
// authorisation page has the same controls on a navigation bar and a toolbar. activityURL follows the
// addresses the page navigates to, so the copy button copies the page last shown. Main thread.
class ActivityViewController : public MubixHDViewController, public NetErrViewDelegate {
    Q_OBJECT
public:
    static constexpr int kTitleBarHeight = 46;
    static constexpr int kBottomBarHeight = 61;
    // An authorisation page stands for the share platform's own page: a navigation bar over the
    // web area and a toolbar under it, as the platform's bars are tall.
    static constexpr int kPlatformBarHeight = 44;
    static constexpr qint64 kNoticeMs = 3000;

    ActivityViewController(const QString& url, const QString& title);
    ~ActivityViewController() override;

    QString activityURL() const { return m_activityURL; }
    void setActivityURL(const QString& url) { m_activityURL = url; }
    QString activityTitle() const { return m_activityTitle; }
    void setActivityTitle(const QString& title) { m_activityTitle = title; }
    ActivityWebView* webView() const { return m_webView; }
    NetErroViewBase* errorView() const { return m_errorView; }

    void closeView();
    void goBackView();
    void goForwardView();
    void copyToPasteBoard();
    void refreshView();

    // Whether a navigation may go on. Any other address becomes activityURL: the page in the
    // window goes there in place, without a web view the browser is handed it instead.
    bool shouldStartLoad(const QString& url);
    // A platform's authorisation page: it follows every link and form as they are, and closes
    // once it has reached the address the platform returns to (returnAddress and below).
    void setReturnAddress(const QString& returnAddress) { m_returnAddress = returnAddress; }

    void webViewDidStartLoad();
    void webViewDidFinishLoad();
    void webViewDidFailLoad(const QString& error);
    void webViewDidStopLoad();
    void webViewDidFailOpen();
    void webViewDidFailOpenMail();
    void webViewDidFailEngine();

    bool isAuthorisation() const { return !m_returnAddress.isEmpty(); }
    ui::View* titleBar() const { return m_titleBar; }
    ui::View* bottomBar() const { return m_bottomBar; }
    ui::Label* titleLabel() const { return m_titleLabel; }
    ui::Button* backButton() const { return m_backBtn; }
    ui::Button* nextButton() const { return m_nextBtn; }
    ui::Button* copyButton() const { return m_copyBtn; }
    ui::Button* refreshButton() const { return m_refreshBtn; }
    ui::Button* closeButton() const { return m_closeBtn; }
    HDTipsView* tipsView() const { return m_tipsView; }
    // The notice shown now, or null.
    TipBubbleView* noticeView() const;
    ui::Label* addressLabel() const { return m_addressLabel; }

signals:
    // The page's own close (its close button, or an authorisation that has returned).
    void closed();

protected:
    void viewDidLoad() override;

private:
    void buildTitleBar(ui::View* page);
    void buildNavigationBar(ui::View* page);
    void buildBottomBar(ui::View* page);
    ui::Button* barButton(const QRectF& frame, const QString& name, const QString& fallback,
                          const ui::EdgeInsets& insets) const;
    void buildWebArea(ui::View* page);
    void removeTips();
    void showNotice(const QString& text);
    QRectF webFrame();

    QString m_activityURL;
    QString m_activityTitle;
    QString m_returnAddress;
    ActivityWebView* m_webView = nullptr;
    QPointer<HDTipsView> m_tipsView;
    QPointer<TipBubbleView> m_notice;
    QPointer<NetErroViewBase> m_errorView;
    ui::View* m_titleBar = nullptr;
    ui::View* m_bottomBar = nullptr;
    ui::Label* m_titleLabel = nullptr;
    ui::Label* m_addressLabel = nullptr;
    ui::Button* m_closeBtn = nullptr;
    ui::Button* m_backBtn = nullptr;
    ui::Button* m_nextBtn = nullptr;
    ui::Button* m_copyBtn = nullptr;
    ui::Button* m_refreshBtn = nullptr;
};
