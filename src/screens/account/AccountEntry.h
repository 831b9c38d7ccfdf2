#pragma once

class HDloginViewController;
class HDuserMessageViewController;
namespace ui {
class View;
}

// Where the application shell reaches the account: its user button and the notice
// "hd_to_login_page" call userButtonClicked with the root screen's view, and main() starts the
// account at launch. The login screen and the user panel opened here are held here, one of
// each, and released when the next one opens (the login screen also when a login succeeds).
class AccountEntry {
public:
    AccountEntry() = delete;

    // Nothing while a login or registration request is under way; the user panel when a user
    // is logged in; otherwise a new login screen. Either is laid over root, covering it.
    static void userButtonClicked(ui::View* root);

    // Removes the login screen's view (a push message opens another page).
    static void hideLoginScreen();
    // Releases the login screen.
    static void removeHdloginViewController();

    static HDloginViewController* hdloginViewController();
    static HDuserMessageViewController* hduserMessageViewController();

    // At launch: the logged-in account answers the settings and the HTTP jobs, and the remembered
    // user is logged in automatically (on a thread of its own) when the settings say so.
    static void startAtLaunch();
};
