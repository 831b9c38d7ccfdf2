/*
 * Ties the shared cover table to the settings: the saved table is read from ConfigProtocol on
 * request and written back once a list's record has been removed. One loader is created on first
 * use and kept until resetInstance().
 */
#include "screens/nowplaying/HDPlayMusicImageLoader.h"

#include "settings/ConfigProtocol.h"

namespace {
HDPlayMusicImageLoader* g_loader = nullptr;
}

HDPlayMusicImageLoader* HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance()
{
    if (!g_loader)
        g_loader = new HDPlayMusicImageLoader;
    return g_loader;
}

void HDPlayMusicImageLoader::resetInstance()
{
    delete g_loader;
    g_loader = nullptr;
}

void HDPlayMusicImageLoader::loadCollectionListItemImage(const SongInfoPtr& song, const QString& listName)
{
    // Tests isNull, not isEmpty, so an empty but non-null list name still passes.
    if (song && !listName.isNull())
        requestCover(song, listName);
}

void HDPlayMusicImageLoader::getLocalCollectionListImagePathDict()
{
    setRequestDict(ConfigProtocol::getLocalCollectionImageDict());
}

void HDPlayMusicImageLoader::delectCollectionListItem(const QString& listName)
{
    if (removeRecord(listName))
        ConfigProtocol::setLocalCollectionImageDict(getRequestDict());
}

void HDPlayMusicImageLoader::delectCollectionListItemWithMusicName(const QString& title) { removeRecordsOfSong(title); }
