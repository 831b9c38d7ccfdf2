#pragma once

#include "cloud/CloudListEntity.h"

// The second client's answer to a list query or list operation.
class CloudListRep : public MubixObject {
public:
    quint32 lmCount = 0;
    quint32 startNO = 0;
    QList<CloudListEntity> listArray;

protected:
    QList<QPair<QString, QString>> properties() const override
    {
        return {{"lmCount", QString::number(lmCount)},
                {"startNO", QString::number(startNO)},
                {"listArray", QString::number(listArray.size())}};
    }
};
