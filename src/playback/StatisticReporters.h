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
    // The device-library import's user action alone, which install() puts in place as well.
    // Start-up calls it before its own import of the music folder, so that this import is
    // recorded like every later one: the user action log is then made on the import's thread,
    // perhaps before the server configuration has come, and samples as it does without one.
    static void installImportRecorder();
    static void uninstall();
    // Whether the start-up thread has done its work; for tests.
    static bool started();
};

// The one call start-up makes.
inline void installStatisticReporters() { StatisticReporters::install(); }
