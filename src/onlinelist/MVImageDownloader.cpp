/*
 * Takes the thumbnail address from the video record and reports a finished picture's row to the
 * delegate.
 */
#include "onlinelist/MVImageDownloader.h"

QString MVImageDownloader::pictureAddress() const
{
    return m_appRecommendInfo ? m_appRecommendInfo->imgurl : QString();
}

void MVImageDownloader::iconsToMain()
{
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->appImageDidLoad(indexPathInTableView());
}
