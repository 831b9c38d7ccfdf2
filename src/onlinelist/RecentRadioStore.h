#pragma once

#include "catalogue/RadioInfo.h"

#include <QList>

#include <memory>

// The table "RencentRadio" of the application database: the 16 stations started last, newest
// first. Every value is bound, never pasted into the SQL. The station icon is not stored. Any
// thread (the database serialises its statements).
class RecentRadioStore {
public:
    RecentRadioStore() = delete;

    static constexpr int kMaxStations = 16;

    // Creates the table when missing and adds the column IDSTR when it lacks it.
    static void createRecentRadioTable();
    static int recentRadioCount();
    // Deletes the oldest row (the lowest ID among the oldest insert times).
    static bool delEarlierRadioFromDB();
    // Stores the station once, first, trimming the table to 16 rows.
    static void saveRadio(const RadioInfo& radio);
    // The stored stations, newest first; rows with a station id below 1 are deleted and left out.
    static QList<std::shared_ptr<RadioInfo>> recentlyRadios();
};
