#pragma once

#include "cloud/MubixObject.h"

// One cloud list of one user as a row of the table "CloudLists" (its SQLite rowid is `id`).
class CloudListEntity : public MubixObject {
public:
    static constexpr quint32 kNoServiceID = 2147483647;

    quint32 id = 0;
    quint32 listID = kNoServiceID;
    quint32 listFMVersion = 0;
    quint32 listOrderWeight = 0;
    quint32 listFileCount = 0;
    QString listName;
    QString userID;
    quint32 lmVersion = 0;
    qint32 listType = 0;
    qint32 opType = 0; // 1 created here, 2 deleted here, not yet told to the service
    bool isOffLine = false;

    static QString createTableSQL();
    bool hasUpload() const { return listID != kNoServiceID; }

protected:
    QList<QPair<QString, QString>> properties() const override;
};
