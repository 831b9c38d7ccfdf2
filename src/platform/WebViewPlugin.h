#pragma once

#include "platform/WebView.h"

#include <QtPlugin>

namespace platform {

// What the web engine plugin offers the platform: views of its kind.
class WebViewPlugin {
public:
    virtual ~WebViewPlugin() = default;
    virtual std::unique_ptr<WebView> createWebView(QWidget* parent) = 0;
    // The views made so far stay as they are until the process ends (see
    // WebView::leaveToTheProcessEnd).
    virtual void leaveViewsToTheProcessEnd() = 0;
};

} // namespace platform

#define MubixWebViewPlugin_iid "org.mubix.WebViewPlugin/1"
Q_DECLARE_INTERFACE(platform::WebViewPlugin, MubixWebViewPlugin_iid)
