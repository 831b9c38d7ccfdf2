/*
 * Gives the base loader its address, and keeps itself alive while the delegate, which may release
 * it, is told.
 */
#include "onlinelist/RecommendImageDownloader.h"

QString RecommendImageDownloader::pictureAddress() const
{
    return m_appRecommendInfo ? m_appRecommendInfo->imgurl : QString();
}

void RecommendImageDownloader::iconsToMain()
{
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->appImageDidLoad(indexPathInTableView());
}
