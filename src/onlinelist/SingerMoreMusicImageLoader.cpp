/*
 * Gives the base loader its address, empty without an album, and stays alive while telling the
 * weakly held delegate.
 */
#include "onlinelist/SingerMoreMusicImageLoader.h"

QString SingerMoreMusicImageLoader::pictureAddress() const
{
    return m_appAlbumItem ? m_appAlbumItem->albumImgURL : QString();
}

void SingerMoreMusicImageLoader::iconsToMain()
{
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->appImageDidLoad(indexPathInTableView());
}
