/*
 * Carries the songs of a files answer and two numbers beside them, and describes itself by the
 * number of songs, not their contents.
 */
#pragma once

#include "cloud/CloudFileEntity.h"

// The second client's answer to a files query.
class CloudFilesRep : public MubixObject {
public:
    quint32 lmCount = 0;
    quint32 startNO = 0;
    QList<CloudFileEntity> filesArray;

protected:
    QList<QPair<QString, QString>> properties() const override
    {
        return {{"lmCount", QString::number(lmCount)},
                {"startNO", QString::number(startNO)},
                {"filesArray", QString::number(filesArray.size())}};
    }
};
