#pragma once

#include <QString>

#include <atomic>

// The process-wide login state, read by the shell, the screens and the reports, written on the
// main thread and on the threads that deliver the user service's replies.

// A user is logged in.
extern std::atomic<bool> isLoginSucceed;
// A login or registration request is under way.
extern std::atomic<bool> isStartLogin;
// The automatic login at start-up is under way.
extern std::atomic<bool> g_isautologiin;
// Whether the covers of the cloud lists were asked for, or restored from the settings, for the
// logged-in user. While clear, the next build of the cloud lists page asks for the covers it
// lacks; a password or sign-token login clears it, the page's build and the start-up restore of
// saved covers set it.
extern std::atomic<bool> netCollectionListMusicIsPlayed;

// The user name of the password login last started (the login type of the action log reads it),
// replaced and read under a lock so that a reader never sees a half-written text.
class LoginFlags {
public:
    static QString userLonginName();
    static void setUserLonginName(const QString& name);
    // Every flag cleared and the name dropped, as at process start; for tests.
    static void reset();
};
