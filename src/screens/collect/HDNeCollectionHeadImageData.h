#pragma once

#include "screens/nowplaying/CollectionCoverStore.h"

// The covers of the cloud lists (see CollectionCoverStore). The saved form keeps every entry
// once written. Asks from other threads are handed over to the main thread.
class HDNeCollectionHeadImageData : public CollectionCoverStore {
public:
    static HDNeCollectionHeadImageData* gethdNeCollectionHeadImageDataInstance();
    static void resetInstance();

    void loadNetCollectionListItemImage(const SongInfoPtr& song, const QString& listName);
    void delectNetCollectionListItem(const QString& listName) { removeRecord(listName); }
    // The saved form, list name -> [cover file name, song title]; empty without records. Entries
    // stay in it once written.
    QVariantMap getRequestDict();
    void setNetRequestDict(const QVariantMap& saved) { restore(saved); }
    void removeSavaPathAndCach();
    // The save table's entry of the list: [cover file name, song title], empty when none.
    QStringList getPicPathOnPlistForSingerName(const QString& listName) const;
    // Rebuilds the records from the local play lists' stored covers when any are stored.
    void getLocalCollectionListImagePathDict();

private:
    HDNeCollectionHeadImageData() = default;

    QVariantMap m_plist;
};
