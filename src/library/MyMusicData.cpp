/*
 * Keeps two process-wide name caches behind one mutex; the setters refill them from the play-list
 * table and the getters return copies.
 */
#include "library/MyMusicData.h"

#include "library/ManageMusicPlayList.h"

#include <QMutex>

namespace {
QMutex g_mutex;
std::optional<QStringList> g_ipodMusicList;
std::optional<QStringList> g_mubixMusicList;
} // namespace

void MyMusicData::setipodmusicList()
{
    // Queried before locking, so readers of the cache do not wait for the database.
    const QStringList names = ManageMusicPlayList::findAllMusicListByOwer(0);
    QMutexLocker l(&g_mutex);
    g_ipodMusicList = names;
}

void MyMusicData::setmubixmusicList()
{
    const QStringList names = ManageMusicPlayList::findAllMusicListByOwer(1);
    QMutexLocker l(&g_mutex);
    g_mubixMusicList = names;
}

std::optional<QStringList> MyMusicData::GetIpodMusicList()
{
    QMutexLocker l(&g_mutex);
    return g_ipodMusicList;
}

std::optional<QStringList> MyMusicData::GetMubixMusicList()
{
    QMutexLocker l(&g_mutex);
    return g_mubixMusicList;
}

QStringList MyMusicData::mubixMusicListFilled()
{
    auto names = GetMubixMusicList();
    // An empty cache counts as unfilled, so without any own lists each call queries again.
    if (!names || names->isEmpty()) {
        setmubixmusicList();
        names = GetMubixMusicList();
    }
    return names.value_or(QStringList());
}

void MyMusicData::reset()
{
    QMutexLocker l(&g_mutex);
    g_ipodMusicList.reset();
    g_mubixMusicList.reset();
}
