#pragma once

#include "onlinelist/BillLists.h"

#include <QByteArray>
#include <QString>

// Reads the replies of the older list loaders into a list, and finds the entries' icons. Blocks
// on the network for icons and singer pictures: never call it on the main thread.
class RazOdezoListParser {
public:
    RazOdezoListParser() = delete;

    enum class Kind { BillList, SingerList, MidSingerList, SongList };

    // Appends what the reply holds to list and takes its status; false when the reply yields
    // nothing (not a JSON object, an empty one, or a bill list with status 0, whose "error"
    // then lands in errorToTell).
    static bool parse(Kind kind, const QByteArray& body, BillLists& list, QString* errorToTell);

    // The icon file of an entry in the net resource folder, fetched when missing or shorter than
    // 100 bytes; the bundle's "ic_artist.png" when no picture could be had.
    static QString entryIconPath(const QString& imgurl, const QString& nameSuffix);
    // The picture address of a singer from the singer image service; empty when it has none.
    static QString singerImageURL(const QString& singer);
    // The name the singer image service is asked with: cut before the first blank when the
    // name ends with a blank.
    static QString lookupName(const QString& singer);
};
