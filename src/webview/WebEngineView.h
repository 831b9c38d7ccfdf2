#pragma once

#include "platform/WebView.h"

#include <QPointer>
#include <QWebEngineLoadingInfo>

class QWebEngineProfile;
class QWebEngineView;
class WebEnginePage;

// A web view of the platform's kind on Qt WebEngine: a QWebEngineView child widget whose page
// asks the listener before it navigates.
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

private:
    void tellLoading(QWebEngineLoadingInfo::LoadStatus status);

    QPointer<QWebEngineView> m_view;
    WebEnginePage* m_page;
    Listener m_listener;
};
