#pragma once

#include "library/SongInfo.h"
#include "screens/nowplaying/CollectionItemInfo.h"
#include "screens/nowplaying/SongImageLogicThreadDelegate.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QVariantMap>

#include <optional>

// The covers of the local play lists: one record per list name, the singer picture of one of
// its songs, kept as a 200 x 200 image in a memory cache of 100 covers. Announces each arrived
// cover as "nofication_for_refreshLocalPlayList_forgetImage" and gives the map of covers to keep
// in the settings ("localCollectionImagePathDict"). Main thread only.
class HDPlayMusicImageLoader : public SongImageLogicThreadDelegate {
public:
    static constexpr int kCacheCount = 100;
    static constexpr int kCoverSide = 200;

    static HDPlayMusicImageLoader* getPlayMusicImageLoaderInstance();
    static void resetInstance();

    void loadCollectionListItemImage(const SongInfoPtr& song, const QString& listName);
    // True when the list's cover needs no more waiting (found or failed).
    bool listPicisHave(const QString& listName) const;
    std::optional<CollectionItemInfo> getCollectionItemInfoForListName(const QString& listName) const;
    QImage getColletionImageForCach(const QString& fileName) const;
    const QHash<QString, CollectionItemInfo>& returnRequestDict() const { return m_requests; }
    void delectCollectionListItem(const QString& listName);
    void delectCollectionListItemWithMusicName(const QString& title);
    void reNameCollectionListItem(const QString& oldName, const QString& newName);
    // The saved form: list name → [cover file name, song title]; empty without records.
    QVariantMap getRequestDict();
    void setRequestDict(const QVariantMap& saved);
    void getLocalCollectionListImagePathDict();

    void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request, const QString& image,
                                    int error) override;

private:
    HDPlayMusicImageLoader();
    void saveRequestReturnValue(const QString& title, const QString& fileName, int code);
    void setTheImageInCach(const QString& fileName);

    QHash<QString, CollectionItemInfo> m_requests;
    QVariantMap m_plist;
    mutable QCache<QString, QImage> m_cache;
};
