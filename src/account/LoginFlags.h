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
// The cloud list screen has asked for its lists' covers since the last password or sign-token
// login; a login clears it, so the new account's covers are asked for.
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
