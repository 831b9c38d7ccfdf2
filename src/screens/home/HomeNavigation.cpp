/*
 * Hands a page to the installed pusher, or to the application's root view controller when none is
 * set. With neither, the page is dropped with a warning that reads its title, so it must not be
 * null.
 */
#include "screens/home/HomeNavigation.h"

#include "screens/home/HomeLog.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/MubixHDRootViewController.h"

namespace {

std::function<void(const HomeNavigation::Page&)> g_pusher;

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

void HomeNavigation::setPusher(std::function<void(const Page&)> pusher) { g_pusher = std::move(pusher); }
