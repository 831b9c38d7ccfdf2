#pragma once

#include "library/SongInfo.h"
#include "screens/nowplaying/CollectionItemInfo.h"
#include "screens/nowplaying/SongImageLogicThreadDelegate.h"

#include <QCache>
#include <QImage>
#include <QMap>
#include <QVariantMap>

#include <optional>

// The covers of the cloud lists: per list name the song whose singer picture is the cover and
// the picture's file, the pictures kept at 200 x 200 in a memory cache of 100. Each arrived
// cover is announced as "nofication_for_refreshLocalPlayList_forgetImage". The tables are kept
// on the main thread; asks from other threads are handed over to it.
class HDNeCollectionHeadImageData : public SongImageLogicThreadDelegate {
public:
    static constexpr int kCacheCount = 100;
    static constexpr int kCoverSide = 200;

    static HDNeCollectionHeadImageData* gethdNeCollectionHeadImageDataInstance();
    static void resetInstance();

    void loadNetCollectionListItemImage(const SongInfoPtr& song, const QString& listName);
    // True when a record exists and no request for it runs (found or failed).
    bool listPicisHave(const QString& listName) const;
    std::optional<CollectionItemInfo> getCollectionItemInfoForListName(const QString& listName) const;
    QImage getColletionImageForCach(const QString& fileName) const;
    const QMap<QString, CollectionItemInfo>& returnRequestDict() const { return m_requests; }
    void delectNetCollectionListItem(const QString& listName);
    void reNameCollectionListItem(const QString& oldName, const QString& newName);
    // The saved form, list name -> [cover file name, song title]; empty without records. Entries
    // stay in it once written.
    QVariantMap getRequestDict();
    void setNetRequestDict(const QVariantMap& saved);
    void removeSavaPathAndCach();
    void releaseImageCache() { m_cache.clear(); }

    void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request, const QString& image,
                                    int error) override;

private:
    HDNeCollectionHeadImageData();
    void record(const SongInfoPtr& song, const QString& listName);
    void saveRequestReturnValue(const QString& title, const QString& fileName, int code);
    void setTheImageInCach(const QString& fileName);

    QMap<QString, CollectionItemInfo> m_requests;
    QVariantMap m_plist;
    mutable QCache<QString, QImage> m_cache;
};
