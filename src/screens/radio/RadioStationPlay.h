#pragma once

#include <memory>

class RadioData;
struct RadioInfo;

// Starts a radio station from a tile: toggles the station that already plays, else continues
// with the next fetched song of the station's list on a thread of its own, or asks the station
// source for more songs (which then play as they arrive). Main thread.
class RadioStationPlay {
public:
    RadioStationPlay() = delete;

    static void start(const std::shared_ptr<RadioInfo>& station, const std::shared_ptr<RadioData>& source);
};
