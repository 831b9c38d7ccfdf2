#pragma once

#include "library/SongInfo.h"
#include "screens/nowplaying/CollectionItemInfo.h"
#include "screens/nowplaying/SongImageLogicThreadDelegate.h"

#include <QCache>
#include <QImage>
#include <QMap>
#include <QVariantMap>

#include <mutex>
#include <optional>

// The cover table of a list grid, shared by the local play lists' loader and the cloud lists'
// store: per list name the song whose singer picture is the cover and the picture's file, the
// pictures kept at 200 x 200 in a memory cache of 100. Each arrived cover is announced as
// "nofication_for_refreshLocalPlayList_forgetImage". Where the table is kept between runs is
// the owner's business. The records are read and changed under one lock: list screens ask for
// covers from worker threads, and the download screen forgets songs on its deleting thread. The
// picture cache and the answers are the main thread's.
class CollectionCoverStore : public SongImageLogicThreadDelegate {
public:
    static constexpr int kCacheCount = 100;
    static constexpr int kCoverSide = 200;

    // True when a record exists and no lookup for it runs (found or failed).
    bool listPicisHave(const QString& listName) const;
    std::optional<CollectionItemInfo> getCollectionItemInfoForListName(const QString& listName) const;
    QImage getColletionImageForCach(const QString& fileName) const;
    QMap<QString, CollectionItemInfo> returnRequestDict() const;
    // Whether any list has a cover record (a lookup running, found or failed).
    bool hasRecords() const;
    void reNameCollectionListItem(const QString& oldName, const QString& newName);

    void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request, const QString& image,
                                    int error) override;

    // Puts the picture of every record that has one into the memory cache again.
    void addRequestDictWithPathForimageToCach();
    void releaseImageCache() { m_cache.clear(); }
    // A failed lookup whose message names a list ("…AUTO_SINGER…AUTO_SINGER<list>"): that list's
    // record becomes failed.
    void netError(const QString& error, const QString& message);

    // The size scaled down, keeping its aspect, until it fits the box.
    static QSizeF fitSize(QSizeF size, const QSizeF& box);
    // A new image of the size holding the image as a repeated pattern, clipped to a rectangle
    // centred in it: of the image's size fitted into the size, of the image's own size, or of the
    // image's size scaled until it covers the size.
    static QImage imageFitInSize(const QImage& image, const QSize& size);
    static QImage imageCenterInSize(const QImage& image, const QSize& size);
    static QImage imageFillSize(const QImage& image, const QSize& size);

protected:
    CollectionCoverStore();

    // Notes the song as the list's cover (unless a lookup runs or found one) and asks for the
    // song's singer picture.
    void requestCover(const SongInfoPtr& song, const QString& listName);
    // The records that have a cover, as list name -> [cover file name, song title].
    QVariantMap savedForm() const;
    // Replaces the records by the saved form's complete entries and loads their pictures.
    void restore(const QVariantMap& saved);
    bool removeRecord(const QString& listName);
    void removeRecordsOfSong(const QString& title);
    void clearRecords();

private:
    // One answer serves every list whose cover comes from a song of that title.
    void saveRequestReturnValue(const QString& title, const QString& fileName, int code);
    // Decodes the cover off the main thread into the cache, then tells the lists.
    void setTheImageInCach(const QString& fileName);

    mutable std::mutex m_requestsLock;
    QMap<QString, CollectionItemInfo> m_requests;
    mutable QCache<QString, QImage> m_cache;
};
