#pragma once

#include "statistic/PlayStasticInfo.h"

#include <QString>

// Gateway of "PlayStatistic": one row per play, keyed by its start time.
class PlayStatisticManager {
public:
    PlayStatisticManager() = delete;

    static bool isHavePlayStaitsticTable();
    static bool createPlayStatisticTable();
    static bool addPlayRecord(double startTime, const QString& day, int isLocal, int isComplete, double playTime);
    static bool updateRecord(int isComplete, double startTime);
    static bool updateRecordPlayTime(double playTime, double startTime);
    static int findRecordCountToday();
    static int findRecordCountBeforeToday();
    // Type 0 sums today's plays, any other type the plays of earlier days.
    static PlayStasticInfo getPalyInfoByType(int type);
    static bool deleteRecordBymin(double from, double to);
};
