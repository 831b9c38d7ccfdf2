#pragma once

#include "library/SongInfo.h"

#include <QList>

// Gateway of "offlinemusicowner": which user owns each offline song copy.
class OfflineOwnerManager {
public:
    OfflineOwnerManager() = delete;

    static bool isHaveOfflineOwnerTable();
    static bool createOfflineOwnerTable();
    static bool addOfflinePath(const QString& path, const QString& ownerId, const QString& musicName);
    // Copies owned by other users, as records with fileName and songURL.
    static QList<SongInfoPtr> allOfflinePathWithoutUserID(const QString& userId);
    static bool deleteAllOfflineOwnerRecord();
};
