/*
 * Adds the ranking's address, picture and row callback to LazyImageLoader.
 */
#include "onlinelist/RankImageDownloader.h"

QString RankImageDownloader::pictureAddress() const
{
    return m_appRankingItemInfo ? m_appRankingItemInfo->imgURL : QString();
}

void RankImageDownloader::didDecodeImage(const QImage& image)
{
    if (m_appRankingItemInfo)
        m_appRankingItemInfo->image = image;
}

void RankImageDownloader::iconsToMain()
{
    // Keeps the loader alive should the delegate release it during the callback.
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->appImageDidLoad(indexPathInTableView());
}
