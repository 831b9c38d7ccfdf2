/*
 * Keeps the shared registry of station lists, with one mutex guarding each access to the array but
 * not the contents of the lists.
 */
#include "playback/CasualSongListArray.h"

#include "platform/Singleton.h"

std::shared_ptr<CasualSongListArray> CasualSongListArray::casualSongListArray()
{
    return platform::Singleton<CasualSongListArray>::shared();
}

void CasualSongListArray::reset() { platform::Singleton<CasualSongListArray>::reset(); }

void CasualSongListArray::addCasualSongList(const CasualSongListPtr& list)
{
    if (!list)
        return;
    QMutexLocker lock(&casualSongListLock);
    m_lists.append(list);
}

qint32 CasualSongListArray::casualSongListCount() const
{
    QMutexLocker lock(&casualSongListLock);
    return qint32(m_lists.size());
}

CasualSongListPtr CasualSongListArray::songListForName(const QString& name) const
{
    // A null QString compares equal to an empty one, so without this test it would match a list
    // whose name is empty.
    if (name.isNull())
        return nullptr;
    QMutexLocker lock(&casualSongListLock);
    for (const auto& l : m_lists) {
        if (l->songListName() == name)
            return l;
    }
    return nullptr;
}
