/*
 * Counts songs and lists from the library and the play lists and words the numbers for the hub's
 * cells. read() goes through a bit set of cells and runs a count only when its bit is set, so a
 * narrow request skips the other lists.
 */
#include "screens/local/MineHubCounts.h"

#include "library/AppSongLists.h"
#include "library/ManageAllMusic.h"
#include "library/MyMusicData.h"
#include "playback/MyFavorPlayList.h"
#include "playback/RecentPlayList.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/local/PersistenceViewController.h"

#include <QMutexLocker>

namespace {

using Hub = PersistenceViewController;

int localMusicCount()
{
    int deviceSongs = 0;
    {
        // The lock covers just the size read and is let go before the library query, so the
        // download list is not held while that query waits.
        const auto lists = AppSongLists::instance();
        QMutexLocker lock(&lists->downloadListLock());
        deviceSongs = int(lists->musicList().size());
    }
    return ManageAllMusic::findMusicCountByOwer(1) + deviceSongs;
}

} // namespace

QString MineHubCounts::songsText(int n) { return QStringLiteral("%1首").arg(n); }

QString MineHubCounts::listsText(int n) { return QStringLiteral("%1个列表").arg(n); }

// A bit with no branch here adds no entry, and the caller then leaves that cell's text as it was.
QMap<int, QString> MineHubCounts::read(Cells cells)
{
    QMap<int, QString> texts;
    if (cells & cell(Hub::LocalLists))
        texts.insert(Hub::LocalLists, listsText(int(MyMusicData::mubixMusicListFilled().size())));
    if (cells & cell(Hub::LocalMusic))
        texts.insert(Hub::LocalMusic, songsText(localMusicCount()));
    if (cells & cell(Hub::Recent))
        texts.insert(Hub::Recent, songsText(RecentPlayList::recentPlayList()->songCount()));
    if (cells & cell(Hub::Favourites))
        texts.insert(Hub::Favourites, songsText(MyFavorPlayList::myFavorPlayList()->songCount()));
    if (cells & cell(Hub::Downloads))
        texts.insert(Hub::Downloads, songsText(LocalScreenHooks::finishedDownloadCount()));
    return texts;
}
