#pragma once

// Puts the statistics, the monitors and the user action log behind the reporting points that
// lower layers leave open (list and radio requests, searches, the shared-songs upload, the
// offline switch, the version prompt, the engine's play log and play states, the client
// identity's live play counts), and starts the start-up reports: the statistics manager, the
// user action log with its uploader, the crash text kept from an earlier run. install() runs
// once on the main thread at start-up; nothing it starts blocks the main thread. uninstall()
// lets go of every reporting point; for tests and exit.
class StatisticReporters {
public:
    StatisticReporters() = delete;

    static void install();
    static void uninstall();
    // Whether the start-up thread has done its work; for tests.
    static bool started();
};

// The one call start-up makes.
inline void installStatisticReporters() { StatisticReporters::install(); }
