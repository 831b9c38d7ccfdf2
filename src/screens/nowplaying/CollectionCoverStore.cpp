/*
 * Keeps cover pictures for song lists: a record per list name in m_requests and the decoded
 * pictures by file name in m_cache. requestCover() marks a list as waiting and asks for a song's
 * image; the answer updates the records with that song's title and starts decoding. When decoding
 * ends, a notification tells the lists to refresh. The records can also be saved and restored,
 * after which their pictures are decoded again. m_requestsLock guards the records, not the cache,
 * and is released before decoding starts.
 */
#include "screens/nowplaying/CollectionCoverStore.h"

#include "foundation/fileengine.h"
#include "platform/NotificationCenter.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/SongImageLogic.h"
#include "screens/nowplaying/SongImageLogicThread.h"
#include "settings/PictureDecodeQueue.h"

#include <QPainter>

CollectionCoverStore::CollectionCoverStore()
    : m_cache(kCacheCount)
{
}

void CollectionCoverStore::requestCover(const SongInfoPtr& song, const QString& listName)
{
    {
        std::lock_guard lock(m_requestsLock);
        const auto it = m_requests.constFind(listName);
        // A new record is made only when there is none or the last request failed. One that is
        // waiting or has succeeded keeps its song title, though the image is still asked for
        // below.
        if (it == m_requests.constEnd() || (!it->isStarRequest && !it->isRequestSuccess)) {
            CollectionItemInfo info;
            info.collectionListName = listName;
            info.songinfoName = song->musictitle();
            info.isStarRequest = true;
            m_requests.insert(listName, info);
        }
    }
    // Called with the lock released, because handling an answer takes the lock again.
    SongImageLogic::ShareInstance()->GetSongImage(song, this);
}

bool CollectionCoverStore::listPicisHave(const QString& listName) const
{
    std::lock_guard lock(m_requestsLock);
    const auto it = m_requests.constFind(listName);
    // True once the request has ended, after a failure too; isRequestSuccess tells the two apart.
    return it != m_requests.constEnd() && !it->isStarRequest;
}

std::optional<CollectionItemInfo> CollectionCoverStore::getCollectionItemInfoForListName(const QString& listName) const
{
    std::lock_guard lock(m_requestsLock);
    const auto it = m_requests.constFind(listName);
    return it == m_requests.constEnd() ? std::nullopt : std::optional(*it);
}

// Hands out a copy, so the caller can walk it without holding the lock.
QMap<QString, CollectionItemInfo> CollectionCoverStore::returnRequestDict() const
{
    std::lock_guard lock(m_requestsLock);
    return m_requests;
}

// A null image means that the file was not decoded yet or has been evicted from the cache. The
// copy returned stays valid after a later eviction.
QImage CollectionCoverStore::getColletionImageForCach(const QString& fileName) const
{
    const QImage* image = m_cache.object(fileName);
    return image ? *image : QImage();
}

void CollectionCoverStore::SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request,
                                                      const QString& image, int error)
{
    if (!request)
        return;
    const SongInfoPtr song = request->song();
    saveRequestReturnValue(song ? song->musictitle() : QString(), image, error);
}

// Matches by song title, so one answer can settle several lists. Code 0 is success: with two
// matching lists found becomes 2 and the picture is queued twice, while another code leaves found
// at 0 and clears the paths.
void CollectionCoverStore::saveRequestReturnValue(const QString& title, const QString& fileName, int code)
{
    int found = 0;
    {
        std::lock_guard lock(m_requestsLock);
        for (CollectionItemInfo& info : m_requests) {
            if (info.songinfoName != title)
                continue;
            info.isStarRequest = false;
            info.isRequestSuccess = code == 0;
            info.imageSavepath = code == 0 ? fileName : QString();
            found += code == 0;
        }
    }
    for (int i = 0; i < found; ++i)
        setTheImageInCach(fileName);
}

void CollectionCoverStore::setTheImageInCach(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    const QSize cover(kCoverSide, kCoverSide);
    // Decoded off the main thread: the lists hear of the cover once it is in the cache.
    PictureDecodeQueue::decodeFile(fileengine::pathFromImagePath(fileName), cover,
                                   [this, alive = lifetime(), fileName, cover](const QImage& picture) {
                                       // The store may be gone by the time decoding ends, so the
                                       // token is checked before a member is touched.
                                       if (alive.expired())
                                           return;
                                       // The cache takes ownership of the new image. A picture
                                       // that cannot be decoded leaves the cache as it was, and
                                       // the notification is still posted.
                                       if (!picture.isNull())
                                           m_cache.insert(fileName,
                                                          new QImage(PlayBarViewHD::imageWithImage(picture, cover)));
                                       platform::NotificationCenter::defaultCenter()->post(
                                           QStringLiteral("nofication_for_refreshLocalPlayList_forgetImage"));
                                   });
}

void CollectionCoverStore::reNameCollectionListItem(const QString& oldName, const QString& newName)
{
    std::lock_guard lock(m_requestsLock);
    const auto it = m_requests.constFind(oldName);
    if (it == m_requests.constEnd())
        return;
    // Copied before remove(), which invalidates the iterator. A record already under the new name
    // is replaced. An answer still on its way finds the record by song title, so the rename does
    // not lose it.
    CollectionItemInfo info = *it;
    info.collectionListName = newName;
    m_requests.remove(oldName);
    m_requests.insert(newName, info);
}

// Maps a list name to its picture path and song title, in that order, as restore() reads them.
// Records without a path, such as failed ones, are left out.
QVariantMap CollectionCoverStore::savedForm() const
{
    std::lock_guard lock(m_requestsLock);
    QVariantMap saved;
    for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it)
        if (!it->imageSavepath.isEmpty() && !it->songinfoName.isEmpty())
            saved.insert(it.key(), QStringList{it->imageSavepath, it->songinfoName});
    return saved;
}

// Replaces the current records. An entry with fewer than two strings is skipped; the others count
// as successful, so requestCover() leaves them in place.
void CollectionCoverStore::restore(const QVariantMap& saved)
{
    QStringList pictures;
    {
        std::lock_guard lock(m_requestsLock);
        m_requests.clear();
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            const QStringList value = it.value().toStringList();
            if (value.size() < 2)
                continue;
            CollectionItemInfo info;
            info.collectionListName = it.key();
            info.imageSavepath = value[0];
            info.songinfoName = value[1];
            info.isRequestSuccess = true;
            m_requests.insert(it.key(), info);
            pictures.append(info.imageSavepath);
        }
    }
    // The paths were gathered under the lock so that decoding can be started without it.
    for (const QString& picture : std::as_const(pictures))
        setTheImageInCach(picture);
}

bool CollectionCoverStore::removeRecord(const QString& listName)
{
    std::lock_guard lock(m_requestsLock);
    return m_requests.remove(listName) > 0;
}

bool CollectionCoverStore::hasRecords() const
{
    std::lock_guard lock(m_requestsLock);
    return !m_requests.isEmpty();
}

void CollectionCoverStore::clearRecords()
{
    std::lock_guard lock(m_requestsLock);
    m_requests.clear();
}

void CollectionCoverStore::removeRecordsOfSong(const QString& title)
{
    std::lock_guard lock(m_requestsLock);
    for (auto it = m_requests.begin(); it != m_requests.end();)
        it = it->songinfoName == title ? m_requests.erase(it) : std::next(it);
}

void CollectionCoverStore::addRequestDictWithPathForimageToCach()
{
    // Paths that are empty are skipped by setTheImageInCach().
    for (const CollectionItemInfo& info : returnRequestDict())
        setTheImageInCach(info.imageSavepath);
}

void CollectionCoverStore::netError(const QString&, const QString& message)
{
    // The list name is the third part of the message: "aAUTO_SINGERbAUTO_SINGERRoad" refers to the
    // list "Road". Messages with fewer parts are ignored.
    const QStringList parts = message.split(QStringLiteral("AUTO_SINGER"));
    if (parts.size() < 3)
        return;
    std::lock_guard lock(m_requestsLock);
    const auto it = m_requests.find(parts.at(2));
    if (it == m_requests.end())
        return;
    // Marked as ended without success, so the next requestCover() makes a fresh record.
    it->isStarRequest = false;
    it->isRequestSuccess = false;
    it->imageSavepath.clear();
}

// Shrinks in proportion and never enlarges. Height comes first and width then works on the result:
// 400 x 200 in a box of 100 x 100 becomes 200 x 100, then 100 x 50. The zero checks prevent a
// division by zero.
QSizeF CollectionCoverStore::fitSize(QSizeF size, const QSizeF& box)
{
    if (size.height() != 0 && box.height() < size.height())
        size *= box.height() / size.height();
    if (size.width() != 0 && box.width() <= size.width())
        size *= box.width() / size.width();
    return size;
}

namespace {

// Fills a centred rectangle with the image as a brush pattern on a transparent picture of the
// given size. rectSize sets the painted area, not the scale of the image.
QImage patternInCentredRect(const QImage& image, const QSize& size, const QSizeF& rectSize)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (image.isNull() || size.isEmpty())
        return out;
    const QRectF rect(QPointF((size.width() - rectSize.width()) / 2, (size.height() - rectSize.height()) / 2),
                      rectSize);
    QBrush pattern(image);
    // Starts the pattern at the rectangle's corner instead of the picture's.
    pattern.setTransform(QTransform::fromTranslate(rect.x(), rect.y()));
    QPainter painter(&out);
    painter.fillRect(rect.intersected(QRectF(QPointF(0, 0), size)), pattern);
    return out;
}

} // namespace

QImage CollectionCoverStore::imageFitInSize(const QImage& image, const QSize& size)
{
    return patternInCentredRect(image, size, fitSize(image.size(), size));
}

QImage CollectionCoverStore::imageCenterInSize(const QImage& image, const QSize& size)
{
    // An image of 200 x 100 in 100 x 100 gets x -50, so its columns 50 to 149 show.
    return patternInCentredRect(image, size, image.size());
}

QImage CollectionCoverStore::imageFillSize(const QImage& image, const QSize& size)
{
    // Returns early because the factor below divides by the image's width and height.
    if (image.isNull())
        return patternInCentredRect(image, size, QSizeF());
    // The larger ratio makes the rectangle cover the whole size: 200 x 100 for 100 x 100 has
    // ratios 0.5 and 1, so the factor is 1.
    const qreal factor = qMax(qreal(size.width()) / image.width(), qreal(size.height()) / image.height());
    return patternInCentredRect(image, size, QSizeF(image.size()) * factor);
}
