#pragma once

#include "settings/SplashInfo.h"

// Gateway of "SplashManager": the launch splash records; the last one stored is the current.
class SplashManager {
public:
    SplashManager() = delete;

    static bool isHavaTable();
    static bool createTable();
    // Appends the record; a record whose id is already stored replaces every row.
    static bool createList(const SplashInfo& info);
    // The last stored record; an empty one when none.
    static SplashInfo splashInfo();
};
