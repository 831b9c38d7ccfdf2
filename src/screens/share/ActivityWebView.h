#pragma once

#include "platform/WebView.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ui {
class NativeViewHost;
class View;
}

// The web area of a page shown in the window. With the platform's web view the page shows in
// place (a native view over the area) and keeps its own history; without one the address goes
// to the desktop browser (the platform URL opener, which takes only http and https) and the area
// keeps the history of what it opened: back and forward open the neighbouring address again.
// Where the web engine cannot run (its files are missing or its shared memory cannot be made) the page is not handed to
// the browser, which would meet the same: each load says why it failed, and tries the engine again.
class ActivityWebView : public QObject {
    Q_OBJECT
public:
    // Asked before the page in the window goes to another address; false keeps it in place.
    using NavigationTest = std::function<bool(const QString& url)>;

    // The area's view is made in parent over frame.
    ActivityWebView(ui::View* parent, const QRectF& frame, QObject* owner = nullptr);
    ~ActivityWebView() override;

    void setNavigationTest(NavigationTest test) { m_navigationTest = std::move(test); }
    // Whether pages show in the window (else they go to the browser).
    bool showsInWindow() const { return m_engine != nullptr; }
    // What kept the web engine from showing the page in the window: Usable when nothing did.
    platform::WebView::EngineProblem engineProblem() const { return m_engineProblem; }
    ui::NativeViewHost* host() const { return m_host; }

    void loadUrl(const QString& url);
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    QString currentUrl() const;
    QString pageTitle() const;

Q_SIGNALS:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString& error);
    // A load ended where it began: the page shown before stays (a link to an address no web
    // page opens, or a load another took over). Not a failure.
    void didStopLoad();
    // The browser road found no program to open the page.
    void didFailOpen();
    // The web engine cannot run here (engineProblem() says why); the page was not opened.
    void didFailEngine();
    // A link to a mail address found no mail program to take it; the page stays.
    void didFailOpenMail();

private:
    void makeEngine();
    void listenToEngine();
    void open();
    void openInEngine();
    void engineFinished(bool ok);
    void openMail(const QUrl& url);

    std::unique_ptr<platform::WebView> m_engine;
    platform::WebView::EngineProblem m_engineProblem = platform::WebView::EngineProblem::None;
    QPointer<ui::View> m_parent; // where a view of the engine goes, over m_frame
    QRectF m_frame;
    bool m_engineJustAsked = false;
    ui::NativeViewHost* m_host = nullptr;
    NavigationTest m_navigationTest;
    QStringList m_history;
    qsizetype m_index = -1;
};
