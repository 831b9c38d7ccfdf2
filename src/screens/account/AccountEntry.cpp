/*
 * Opens, hides and releases the two account screens on top of a root view, with the global login
 * flags deciding which one a click opens. Each screen is tracked by a static QPointer that becomes
 * null when its object is deleted, so the getters may return null.
 */
#include "screens/account/AccountEntry.h"

#include "account/LoginFlags.h"
#include "account/UserLoginListData.h"
#include "account/UserOpBLL.h"
#include "screens/account/HDloginViewController.h"
#include "screens/account/HDuserMessageViewController.h"

#include <QPointer>

namespace {

QPointer<HDloginViewController>& loginScreen()
{
    static QPointer<HDloginViewController> held;
    return held;
}

QPointer<HDuserMessageViewController>& userPanel()
{
    static QPointer<HDuserMessageViewController> held;
    return held;
}

template <typename V> void release(QPointer<V>& held)
{
    if (!held)
        return;
    // The view disappears at once, but deletion waits for the event loop, because the login
    // screen's own success callback leads here and its object must outlive that call.
    held->removeFromSuperview();
    held->deleteLater();
    held = nullptr;
}

} // namespace

void AccountEntry::userButtonClicked(ui::View* root)
{
    if (isStartLogin || !root)
        return;
    if (isLoginSucceed) {
        release(userPanel());
        userPanel() = new HDuserMessageViewController(root->bounds().size());
        root->addSubview(userPanel());
        return;
    }
    release(loginScreen());
    auto* screen = new HDloginViewController(root->bounds().size());
    screen->setOnLoginSucceeded([] { removeHdloginViewController(); });
    loginScreen() = screen;
    root->addSubview(screen);
}

void AccountEntry::hideLoginScreen()
{
    // Unlike release, this keeps the pointer set and schedules no deletion.
    if (loginScreen())
        loginScreen()->removeFromSuperview();
}

void AccountEntry::removeHdloginViewController() { release(loginScreen()); }

HDloginViewController* AccountEntry::hdloginViewController() { return loginScreen(); }

HDuserMessageViewController* AccountEntry::hduserMessageViewController() { return userPanel(); }

void AccountEntry::startAtLaunch()
{
    // The sources are installed before the automatic login is started.
    UserOpBLL::installServiceSources();
    UserLoginListData::startAutoLoginAtLaunch();
}
