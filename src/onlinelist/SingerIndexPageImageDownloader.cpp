/*
 * Gives the base loader its address, puts the decoded image into the record if there is one, and
 * stays alive while the delegate is told.
 */
#include "onlinelist/SingerIndexPageImageDownloader.h"

QString SingerIndexPageImageDownloader::pictureAddress() const
{
    return m_singerClassInfo ? m_singerClassInfo->imgURL : QString();
}

void SingerIndexPageImageDownloader::didDecodeImage(const QImage& image)
{
    if (m_singerClassInfo)
        m_singerClassInfo->image = image;
}

void SingerIndexPageImageDownloader::iconsToMain()
{
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->appImageDidLoad(indexPathInTableView(), m_strID);
}
