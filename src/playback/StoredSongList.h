#pragma once

#include "playback/AppSongList.h"

#include <atomic>
#include <functional>

// A song list mirrored row for row in a table of the application database, newest first. The
// table is loaded once when the list is made (created when missing, or at the first add when the
// disk refused it then); afterwards the list and the table change together. Every value goes into its statement bound, never pasted.
class StoredSongList : public AppSongList {
public:
    bool isDBListExist() const;
    bool addDBList() const;
    void loadSongFromDB();

    // The first entry whose file name equals the text, else -1.
    qint32 songIndexForFileName(const QString& name) const;
    // The first entry with the song's URL; an empty URL stands for no address and matches
    // nothing, so songs without one are not taken for each other.
    qint32 indexForSongURL(const QString& url) const;

    // A new row for the song with the current time.
    bool addItemToDB(const SongInfoPtr& song) const;
    // Deletes the rows of the song's URL.
    bool delItemFromDB(const SongInfoPtr& song) const;
    bool delAllItemFromDB() const;

    // Whether a song's address is an online one; an online and a local copy of one song are
    // told apart by it.
    static bool isHttp(const QString& url) { return url.startsWith(QStringLiteral("http://")); }

protected:
    // timeColumn: "LastPlayTime" or "AddedTime"; typeDefault: FileType's default.
    StoredSongList(QString table, QString timeColumn, int typeDefault);
    // Called by the subclass's constructor, once its virtual functions exist.
    void openTable();

    // deleteRows for each song, all in one commit. Then, in one pass over the list, the entry of
    // each song whose rows went, in order: the first left with its URL, else with its hash, else
    // (byFileName) with its file name; as a lookup and deleteSongAtIndex for each song in turn
    // would take, without a pass over the list for each song.
    void deleteSongsTogether(const QList<SongInfoPtr>& songs, const std::function<bool(const SongInfoPtr&)>& deleteRows,
                             bool byFileName);

    const QString& table() const { return m_table; }
    const QString& timeColumn() const { return m_timeColumn; }

    // The FileType value written for a song, and the storeType read back from it.
    virtual qint32 fileTypeOf(const SongInfo& song) const = 0;
    virtual qint32 storeTypeOf(qint32 fileType) const = 0;

private:
    // Whether the table is there, made now if it is not.
    bool tableMade() const;

    mutable std::atomic<bool> m_tableMade{false};
    QString m_table;
    QString m_timeColumn;
    int m_typeDefault;
};
