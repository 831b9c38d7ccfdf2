/*
 * Holds the one cover store of the cloud lists, made at first use and gone after resetInstance.
 * Requests run on the main thread, while a separate save table collects what the base class's
 * records look like in saved form.
 */
#include "screens/collect/HDNeCollectionHeadImageData.h"

#include "platform/MainThread.h"
#include "settings/ConfigProtocol.h"

namespace {
HDNeCollectionHeadImageData* g_store = nullptr;
} // namespace

HDNeCollectionHeadImageData* HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance()
{
    if (!g_store)
        g_store = new HDNeCollectionHeadImageData;
    return g_store;
}

void HDNeCollectionHeadImageData::resetInstance()
{
    delete g_store;
    g_store = nullptr;
}

void HDNeCollectionHeadImageData::loadNetCollectionListItemImage(const SongInfoPtr& song, const QString& listName)
{
    if (!song)
        return;
    if (platform::isMainThread())
        return requestCover(song, listName);
    // Looks the store up again when the task runs, so a store deleted in between is not touched
    // and the request is dropped if there is none.
    platform::performOnMain([song, listName] {
        if (g_store)
            g_store->requestCover(song, listName);
    });
}

QVariantMap HDNeCollectionHeadImageData::getRequestDict()
{
    if (!hasRecords())
        return {};
    // Merges rather than replaces: names in both maps take the new value, and the rest of the
    // table stays.
    m_plist.insert(savedForm());
    return m_plist;
}

void HDNeCollectionHeadImageData::removeSavaPathAndCach()
{
    if (!hasRecords())
        return;
    clearRecords();
    releaseImageCache();
}

QStringList HDNeCollectionHeadImageData::getPicPathOnPlistForSingerName(const QString& listName) const
{
    return m_plist.value(listName).toStringList();
}

void HDNeCollectionHeadImageData::getLocalCollectionListImagePathDict()
{
    const QVariantMap stored = ConfigProtocol::getLocalCollectionImageDict();
    if (!stored.isEmpty())
        setNetRequestDict(stored);
}
