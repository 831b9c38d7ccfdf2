#pragma once

#include "screens/nowplaying/CollectionCoverStore.h"

// The covers of the local play lists (see CollectionCoverStore), kept in the settings
// ("localCollectionImagePathDict"). Main thread only.
class HDPlayMusicImageLoader : public CollectionCoverStore {
public:
    static HDPlayMusicImageLoader* getPlayMusicImageLoaderInstance();
    static void resetInstance();

    void loadCollectionListItemImage(const SongInfoPtr& song, const QString& listName);
    // Forgets the list's cover and saves the table.
    void delectCollectionListItem(const QString& listName);
    void delectCollectionListItemWithMusicName(const QString& title);
    // The saved form: list name → [cover file name, song title]; empty without records.
    QVariantMap getRequestDict() const { return savedForm(); }
    void setRequestDict(const QVariantMap& saved) { restore(saved); }
    void getLocalCollectionListImagePathDict();
    // The saved form's entry of the list: [cover file name, song title], empty when none.
    QStringList getPicPathOnPlistForSingerName(const QString& listName) const
    {
        return savedForm().value(listName).toStringList();
    }

private:
    HDPlayMusicImageLoader() = default;
};
