#pragma once

#include "statistic/UserActionRecord.h"

// A song added to a favourite list (or to the play queue, by MubixAddToPlayAction).
class MubixCollectAction : public UserActionRecord {
public:
    QString mediaHash;
    QString mediaFileName;
    QString singerName;
    qint32 mediaType = 0;
    qint32 fileSize = 0;
    double mediaTotalTime = 0;
    qint32 bitRate = 0;
    QString mediaRatio; // null leaves the pair n out
    QString fromSource;
    QString toCollect;
    quint32 errorCode = 0;
    bool isMyLike = false;
    QString functionState;

protected:
    QString renderLine(quint32 z) const override;
    // The pairs from sh to n.
    QString mediaPairs() const;
};
