#pragma once

#include "statistic/UserActionRecord.h"

// A keyword search and its outcome. The keyword, the time it took and the result text are the
// search context the log manager holds at rendering.
class KeySearchAction : public UserActionRecord {
public:
    quint32 searchType = 0; // 1 entered by hand, 2 partly entered, 3 not entered
    quint32 errorCode = 0;  // 1 records found, 2 none found, 3 request failed

protected:
    QString renderLine(quint32 z) const override;
};
