#pragma once

// Gateway of "vipcountManager": a count for each day.
class VipContManager {
public:
    VipContManager() = delete;

    static bool isHavaTable();
    static bool createTable();
    // Today's count, 0 when none.
    static int VipCont();
    // Adds n to today's count, or stores n as a new row for today.
    static bool createList(int n);
};
