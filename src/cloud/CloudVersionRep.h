#pragma once

#include "cloud/MubixObject.h"

// The second client's answer to the version query.
class CloudVersionRep : public MubixObject {
public:
    quint32 useId = 0;
    quint32 lmVersion = 0;

protected:
    QList<QPair<QString, QString>> properties() const override
    {
        return {{"useId", QString::number(useId)}, {"lmVersion", QString::number(lmVersion)}};
    }
};
