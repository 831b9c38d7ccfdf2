#pragma once

#include <memory>

class RadioData;
struct RadioInfo;

// Starts a radio station from a tile: continues with the next fetched song of the station's list
// on a thread of its own, or asks the station source for more songs (which then play as they
// arrive). Main thread.
class RadioStationPlay {
public:
    RadioStationPlay() = delete;

    // Where the tap came from. The library home's strip toggles the station its source plays;
    // the radio tab's grid toggles only a station of the source it started last, so it decides
    // the toggle itself, and its start announces no queue change before the station's songs.
    enum class From { HomeStrip, StationGrid };

    static void start(const std::shared_ptr<RadioInfo>& station, const std::shared_ptr<RadioData>& source,
                      From from = From::HomeStrip);
    // The station that plays is paused, or resumed, on the engine.
    static void toggle();
};
