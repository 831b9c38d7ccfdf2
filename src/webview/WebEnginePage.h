#pragma once

#include <QWebEnginePage>

#include <functional>

// A page that asks before its main frame goes to another address (a link, a form, a redirect).
class WebEnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    using Test = std::function<bool(const QUrl& url)>;

    WebEnginePage(QWebEngineProfile* profile, QObject* parent);

    void setShouldNavigate(Test test) { m_shouldNavigate = std::move(test); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    Test m_shouldNavigate;
};
