/*
 * Gives the base loader one video's picture address, empty without a video, and reports the tile
 * on arrival.
 */
#include "screens/mv/HDMVImageDownloader.h"

#include "screens/mv/HDMVImageDownloaderDelegate.h"

QString HDMVImageDownloader::pictureAddress() const
{
    return m_appRecommendInfo ? m_appRecommendInfo->imgurl : QString();
}

void HDMVImageDownloader::iconsToMain()
{
    if (m_delegate)
        m_delegate->appImageDidLoad(indexPathInTableView(), m_itemTag);
}
