#include "screens/home/HomeNavigation.h"

#include "screens/home/HomeLog.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppTips.h"
#include "screens/shell/MubixHDRootViewController.h"

namespace {

std::function<void(const HomeNavigation::Page&)> g_pusher;
std::function<void(const QString&)> g_tipper;

} // namespace

void HomeNavigation::push(const Page& page)
{
    if (g_pusher) {
        g_pusher(page);
        return;
    }
    AppDelegate* app = AppDelegate::App();
    if (!app || !app->rootViewController()) {
        qCWarning(lcHome) << "no root screen to push" << page->title() << "on";
        return;
    }
    app->rootViewController()->pushViewController(page, true);
}

void HomeNavigation::showTip(const QString& text)
{
    if (g_tipper) {
        g_tipper(text);
        return;
    }
    AppDelegate* app = AppDelegate::App();
    if (app && app->tips())
        app->tips()->showTipsViewOnMain(text);
    else
        qCWarning(lcHome) << "no tips to show" << text;
}

void HomeNavigation::setPusher(std::function<void(const Page&)> pusher) { g_pusher = std::move(pusher); }

void HomeNavigation::setTipper(std::function<void(const QString&)> tipper) { g_tipper = std::move(tipper); }
