#pragma once

#include <QWebEnginePage>

#include <functional>

// The page a link meant for a new window ("target=_blank", a script's window.open) is first
// given: it goes nowhere itself, hands the address of its first navigation on, and goes.
class NewWindowPage : public QWebEnginePage {
    Q_OBJECT
public:
    using Handoff = std::function<void(const QUrl& url)>;

    NewWindowPage(QWebEngineProfile* profile, QObject* parent, Handoff handoff);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Handoff m_handoff;
};
