#pragma once

#include <stop_token>

// The song files of the download folder ("Documents/mxmusic") as rows of the all-music table.
// The files outlive the library database: when a damaged database had to be set aside, the
// fresh one knows none of them until they are listed again.
class DownloadFolderSongs {
public:
    DownloadFolderSongs() = delete;

    struct Listed {
        int added = 0;
        int refused = 0;      // song files the library did not take
        bool stopped = false; // a stop came before every file was looked at
    };

    // Adds an all-music row (origin "program file") for every song file of the folder that no
    // row names yet. A stop request ends it before the next file (a quit need not wait for a
    // folder of thousands).
    static Listed relist(std::stop_token stop = {});
    // Relists the folder while a library rebuilt after damage owes it (LibraryRebuild), and
    // settles that once every song file is listed: a run cut short (stopped, or killed), or a
    // song the library did not take, leaves it to the next start.
    static void relistWhenOwed(std::stop_token stop = {});
};
