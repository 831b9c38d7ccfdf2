#pragma once

#include <QString>

#include <functional>

namespace platform {

// The application's home folder, the stand-in for the tablet's sandbox: $MUBIX_HOME when set,
// else "mubixHD" in the XDG data folder. Documents, Library/Caches and tmp live under it.
class AppHome {
public:
    static QString path();
    static QString documentsPath();
    static QString libraryPath();
    static QString cachesPath();
    static QString tmpPath();
    // Free space of the home's file system in gigabytes.
    static double freeGigabytes();
    // Size of the home's file system in gigabytes.
    static double totalGigabytes();
    // Whether the home takes what the application keeps: its file system is mounted read-only or
    // its folder may not be written (ReadOnly), less than kFullBelowBytes are free (Full), or not.
    enum class WriteState { Writable, ReadOnly, Full };
    static constexpr qint64 kFullBelowBytes = 1024 * 1024;
    static WriteState writeState();

    // Creates the folders that the platform gives every application before it starts.
    static bool ensureBaseFolders();

    // Tests point the home at a temporary folder; an empty path restores the default.
    static void setOverride(const QString& path);
    // Called, before the default home is given, whenever the home is asked for while no override
    // is set. Tests install one that fails loudly: work of a test that outlives its temporary
    // home (or a test without one) would otherwise read and write the user's home unseen. Empty
    // in the application.
    static void setWithoutOverride(std::function<void()> handler);
    // Called, with no lock held, before setOverride() changes the home: what is still queued for
    // the old home (settings files waiting for the disk) goes in place there first, and not into
    // a folder its test is removing.
    static void setBeforeOverrideChange(std::function<void()> handler);
};

} // namespace platform
