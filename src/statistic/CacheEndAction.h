#pragma once

#include "statistic/CacheBeginAction.h"

// A song download ended, finished or failed, over HTTP or from peers.
class CacheEndAction : public CacheBeginAction {
public:
    bool isSuccess = false;
    qint32 errorCode = 0;
    qint32 downLoadType = 0; // 1 peer-to-peer, else HTTP

protected:
    QString renderLine(quint32 z) const override;
    QString head() const override;
};
