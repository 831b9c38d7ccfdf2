#include "screens/local/LocalItemInfo.h"

#include "library/ManageMusicPlayList.h"
#include "library/MyMusicData.h"

QList<LocalItemInfo> LocalItemInfo::ownLists()
{
    QList<LocalItemInfo> lists;
    for (const QString& name : MyMusicData::mubixMusicListFilled())
        lists << LocalItemInfo{name, ManageMusicPlayList::findMusicListInfoCountByListName(name)};
    return lists;
}
