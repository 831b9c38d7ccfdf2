#pragma once

#include "statistic/UserActionRecord.h"

// A search for a singer's picture.
class MubixSearchSingerFaceAciton : public UserActionRecord {
public:
    quint32 errorCode = 0;
    QString keyWord;
    QString functionState;
    quint32 searchType = 0;

protected:
    QString renderLine(quint32 z) const override;
};
