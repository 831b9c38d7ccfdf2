#pragma once

#include "library/MVList.h"

#include <QString>

#include <stop_token>

// The road from a music video of a list to a playable address: the kept file in the MV folder
// when the kept-video store has the video, else the video tracker's answer handed to the
// loopback proxy. resolve() blocks (database, tracker, proxy and a length probe) and runs on a
// worker thread; the rest are plain functions.
class MVAddressResolver {
public:
    MVAddressResolver() = delete;

    struct Result {
        bool isLocal = false;
        bool offline = false;      // not kept, and no network
        bool trackerFailed = false;
        bool fromOrigin = false;   // played from the origin, past the proxy: nothing is cached
        QString mvHash;            // names the cache and kept files; cleaned
        QString savePath;          // the temporary cache file of an online video
        QString keptPath;          // the kept file of a kept video
        QString address;           // file path or loopback address; empty when there is none
        int movieLength = 0;       // seconds, 0 or less while unknown
        double isTotal = 0;        // 1 when the proxy answered with a complete file
        double timelength = 0;     // written back to the item
    };

    static constexpr qint64 kFreeSpaceMargin = 53529600;
    // How long a lookup waits for the proxy's start-up bind before it plays from the origin.
    static constexpr int kBindWaitMs = 10000;

    // A stop asked for ends the length probe at once; the video then has no known length.
    static Result resolve(const MVList& item, bool connected, std::stop_token stop = {});

    // The kept file's tracker hash for a catalogue hash, or an empty text (bound query).
    static QString keptMVHash(const QString& fileHash);
    // "singer - filename" unless the file name already starts with "singer -".
    static QString title(const MVList& item);
    // A tracker hash made safe as a file name: hexadecimal digits and letters only.
    static QString cleanHash(const QString& hash);
    // "mm:ss" with a leading "0" on each part below 10.
    static QString clockText(int minute, int second);
};
