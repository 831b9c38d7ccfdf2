#pragma once

#include "platform/WebViewPlugin.h"

#include <QObject>
#include <QPointer>

class QWebEngineProfile;

// The web engine plugin that the platform loads for the first page shown in the window. Its
// views share one profile kept in memory: nothing of the pages is written to disk.
class WebEngineViewPlugin : public QObject, public platform::WebViewPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MubixWebViewPlugin_iid)
    Q_INTERFACES(platform::WebViewPlugin)
public:
    std::unique_ptr<platform::WebView> createWebView(QWidget* parent) override;
    void leaveViewsToTheProcessEnd() override;

private:
    QPointer<QWebEngineProfile> m_profile;
};
