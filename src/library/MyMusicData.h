#pragma once

#include <QStringList>

#include <optional>

// The cached names of the device-library play lists and of the user's own play lists, refilled
// on request. Safe from any thread.
class MyMusicData {
public:
    MyMusicData() = delete;

    static void setipodmusicList();
    static void setmubixmusicList();
    // The cached names; nothing before the first fill.
    static std::optional<QStringList> GetIpodMusicList();
    static std::optional<QStringList> GetMubixMusicList();
    // The cached names of the user's own lists for a screen that shows them: a cache that was
    // never filled, or is empty, is filled first, so the lists show whichever screen opens first.
    static QStringList mubixMusicListFilled();
    // Forgets both caches; for tests.
    static void reset();
};
