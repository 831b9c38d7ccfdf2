#pragma once

#include "statistic/UserActionRecord.h"

// The end of a song's or a music video's play.
class MubixPlayEndAciton : public UserActionRecord {
public:
    QString songHash;
    qint32 playType = 0;
    QString sourceFrom; // path of the pages the play came from
    qint32 mediaType = 0; // 1 song, 2 music video
    double startTime = 0; // seconds since 1970
    double palyTime = 0;  // seconds played
    bool isSuccess = false;
    bool isFromOffLineFile = false;
    QString fileName;
    QString singerName;
    qint32 fileSize = 0;
    double mediaTotalTime = 0;
    qint32 bitRate = 0;
    double bufferTime = 0;
    quint32 bufferTimes = 0;
    quint32 errorCode = 0;
    bool isPlayAndSave = false;

    // "1" or "0" for a play from a collection (by its offline flag); null for any other source.
    QString isOffLineState() const;

protected:
    QString renderLine(quint32 z) const override;
};
