#pragma once

#include "playback/PlayListBase.h"

#include <memory>

// The older random order of a list's addresses, made only while the engine plays at random.
class RandomPlayList : public PlayListBase {
public:
    static std::shared_ptr<RandomPlayList> randomPlayList();
    // Drops the instance; for tests.
    static void reset();

    // While the engine's play mode is 1 and the id differs from the list's: takes the addresses
    // in a new order in which each has left its place, the id, and the play index 0.
    void initRandomList(const QStringList& list, qint32 destID);
};
