/*
 * Holds the outcome and the song of one share in public fields, which must be filled before
 * renderLine() reads them.
 */
#pragma once

#include "statistic/UserActionRecord.h"

// A share and its outcome.
class MubixSharedAction : public UserActionRecord {
public:
    QString fromSource;
    qint32 shareType = 0;
    quint32 errorCode = 0;
    bool isSuccess = false;
    qint32 shareWhat = 0;
    QString mediaHash;
    QString singerName;
    QString mediaName;
    QString CDTitle;
    QString CDTitleID;

protected:
    QString renderLine(quint32 z) const override;
};
