#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The web area of an activity page. This machine has no web engine that renders into the view
// layer, so a load hands the address to the desktop browser (the platform URL opener, which takes
// only http and https) and the area keeps the history of what it opened: back and forward open
// the neighbouring address again. A refused or failed hand-over is a failed load.
class ActivityWebView : public QObject {
    Q_OBJECT
public:
    explicit ActivityWebView(QObject* parent = nullptr);

    void loadUrl(const QString& url);
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index + 1 < m_history.size(); }
    QString currentUrl() const { return m_index >= 0 ? m_history.at(m_index) : QString(); }

Q_SIGNALS:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString& error);

private:
    void open();

    QStringList m_history;
    qsizetype m_index = -1;
};
