/*
 * Gives the base loader its address, empty without a singer, and stays alive while telling the
 * delegate.
 */
#include "onlinelist/SingerListImageLoader.h"

QString SingerListImageLoader::pictureAddress() const { return m_appSingerInfo ? m_appSingerInfo->imgURL : QString(); }

void SingerListImageLoader::iconsToMain()
{
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->appImageDidLoad(indexPathInTableView());
}
