/*
 * Keeps one shared name behind a lock: getter and setter both hold it while they copy the string,
 * so threads can read and set the name at the same time.
 */
#include "cloud/PlayListConProtocol.h"

#include "platform/SharedInstance.h"

using HolderInstance = platform::SharedInstance<PlayListConProtocol, PlayListConProtocol>;

std::shared_ptr<PlayListConProtocol> PlayListConProtocol::playListConProtocol() { return HolderInstance::get(); }

void PlayListConProtocol::resetInstance() { HolderInstance::set(nullptr); }

QString PlayListConProtocol::nowplaylistname() const
{
    QMutexLocker lock(&m_lock);
    return m_nowplaylistname;
}

void PlayListConProtocol::setNowplaylistname(const QString& name)
{
    QMutexLocker lock(&m_lock);
    m_nowplaylistname = name;
}
