#pragma once

#include "statistic/UserActionRecord.h"

// A look at a song's singer.
class MubixViewSongInfoAction : public UserActionRecord {
public:
    QString mediaHash;
    QString mediaName;
    QString singerName;
    QString fromSource;
    quint32 errorCode = 0;

protected:
    QString renderLine(quint32 z) const override;
};
