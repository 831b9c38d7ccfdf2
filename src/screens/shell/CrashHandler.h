#pragma once

#include <QString>

// Notices a run that dies: fatal signals and uncaught C++ exceptions write a report (name,
// reason and call stack joined with "<br>") to "Documents/LastCrash.txt" with async-signal-safe
// calls only, then let the process die as it would have. The next start moves the report into
// the stored last error ("ErroName" / "ErroContent"), where the error reporter finds it.
class CrashHandler {
public:
    CrashHandler() = delete;

    static void install();
    static QString reportPath();
    // Moves a report of the last run into the stored error; answers whether there was one.
    static bool collectLastCrash();
    // The clean-end flag of this version: whether the last run died in the foreground. Reads
    // and resets the flag; a first run of the version never counts.
    static bool previousRunFailed();
    static bool isRunFirstTime();
    static constexpr int kVersionCode = 1020;
};
