#pragma once

#include "platform/WebView.h"

#include <QPointer>
#include <QWebEngineLoadingInfo>

class PageWindow;
class QWebEngineProfile;
class QWebEngineView;
class WebEnginePage;

// A web view of the platform's kind on Qt WebEngine: a QWebEngineView, in a window of its own kept
// over the anchor widget the platform places, whose page asks the listener before it navigates.
class WebEngineView : public platform::WebView {
public:
    WebEngineView(QWidget* parent, QWebEngineProfile* profile);
    ~WebEngineView() override;

    QWidget* widget() override;
    void setListener(Listener listener) override;
    void load(const QUrl& url) override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    QUrl url() const override;
    QString title() const override;

    // Every view alive now is left to the process's end: its page window leaves the widgets of
    // the application's window (hidden), and the view's going no longer tears the page down.
    static void leaveAllToTheProcessEnd();

private:
    void tellLoading(QWebEngineLoadingInfo::LoadStatus status);
    void leaveToTheProcessEnd();

    QPointer<QWidget> m_anchor;
    QPointer<PageWindow> m_window;
    QPointer<QWebEngineView> m_view;
    WebEnginePage* m_page;
    Listener m_listener;
    bool m_leftToTheProcessEnd = false;
};
