#pragma once

// The song files of the download folder ("Documents/mxmusic") as rows of the all-music table.
// The files outlive the library database: when a damaged database had to be set aside, the
// fresh one knows none of them until they are listed again.
class DownloadFolderSongs {
public:
    DownloadFolderSongs() = delete;

    // Adds an all-music row (origin "program file") for every song file of the folder that no
    // row names yet; answers how many rows were added.
    static int relist();
};
