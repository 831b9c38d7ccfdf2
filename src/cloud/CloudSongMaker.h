#pragma once

#include "cloud/CloudListFile.h"
#include "library/SongInfo.h"

#include <QList>

// Song records for the files of a cloud list: online songs without a URL, named by the file
// name without its extension.
class CloudSongMaker {
public:
    CloudSongMaker() = delete;
    // The file name without the text after its last dot and the dot; a name without a dot whole.
    static QString titleOf(const QString& fileName);
    // Lower-case hexadecimal of the file's hash.
    static QString hashTextOf(const CloudListFile& file);
    static SongInfoPtr songOf(const CloudListFile& file);
    static QList<SongInfoPtr> songsOf(const QList<CloudListFile>& files);
};
