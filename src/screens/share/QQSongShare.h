#pragma once

#include "library/SongInfo.h"
#include "share/SharedInfo.h"

#include <QImage>

#include <functional>

// The share of the playing song to the user's QQ space: the song's share text, its title and
// singer and the screen's picture, with the link of its try-listen page (asked off the main
// thread). Without a valid QQ login the user logs in first. The outcome shows as a tip. Main
// thread.
class QQSongShare {
public:
    QQSongShare() = delete;

    // False when nothing was started (no song, or no network for the share).
    static bool share(const SongInfoPtr& song, const QImage& picture);

private:
    // Sends when the QQ login is valid, else logs in first; false when the login did not start.
    static bool shareLoggedInOrNot(const SongInfoPtr& song, const SharedInfo& info);
    // Logs in, then calls next; a failed login shows its tip. False when it did not start.
    static bool logInThen(std::function<void()> next);
    static void fetchLinkThenSend(const SongInfoPtr& song, const SharedInfo& info);
    static void send(const SharedInfo& info);
    static void tip(const QString& text);
};
