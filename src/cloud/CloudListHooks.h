#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class SongInfo;

// What the cloud list controller asks of higher layers, installed at start-up by whoever owns
// them: the application-wide tip bubble, the real-time monitor and the cloud song list of the
// player. A hook left empty leaves a log line instead.
struct CloudListHooks {
    // Shows a short text in the application's tip bubble; called on the main thread.
    std::function<void(const QString& text)> showTip;
    // Takes the application's tip bubble down; any thread.
    std::function<void()> removeTip;
    // One real-time monitor event (type, success state, parameter).
    std::function<void(int type, int successState, int parameter)> sendMonitor;
    // Songs just added to the cloud list that is playing.
    std::function<void(const QList<std::shared_ptr<SongInfo>>& songs)> addToCloudSongList;
    // A file (lower-case hexadecimal hash) just removed from a cloud list: the player drops it
    // from the cloud song list and keeps the current song playing.
    std::function<void(const QString& hash)> removeFromCloudSongList;
};
