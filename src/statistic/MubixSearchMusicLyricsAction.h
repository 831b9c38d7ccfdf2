#pragma once

#include "statistic/UserActionRecord.h"

// A lyric search for a song.
class MubixSearchMusicLyricsAction : public UserActionRecord {
public:
    quint32 errorCode = 0;
    QString keyWord;
    QString functionState; // held, not written
    quint32 searchType = 0;
    bool isAutoRun = false;
    QString mediaHash;
    QString mediaName;

    // "歌手名" for 1, "歌名" for 2, "歌手名和歌名" for any other search type.
    static QString searchKind(quint32 searchType);

protected:
    QString renderLine(quint32 z) const override;
};
