#pragma once

// What the application shell tells the statistics about this run: how long start-up took,
// whether the previous run ended badly, and whether the application is in the background.
// Any thread.
class StatisticAppState {
public:
    StatisticAppState() = delete;

    static double startUsedTime(); // seconds; 0 until start-up has ended
    static void setStartUsedTime(double seconds);
    static bool usingFail();
    static void setUsingFail(bool failed);
    static bool inBackground();
    static void setInBackground(bool background);
};
