#pragma once

#include <QString>

// Gateway of "netOfflineList": whether a user's cloud list is kept offline (1) or not (0).
class NetListOffLineManager {
public:
    NetListOffLineManager() = delete;

    static bool isHaveNetListTable();
    static bool createNetListTable();
    // The stored state; 0 when none (creates the table when missing).
    static int getOfflineStateByUserId(const QString& userId, const QString& listId);
    static bool createListByUserId(const QString& userId, const QString& listId);
    static bool updateOfflineStateByUserId(const QString& userId, const QString& listId, int state);
};
