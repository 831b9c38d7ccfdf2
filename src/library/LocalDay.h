#pragma once

#include <QString>

// Today in the device's time zone, by the application clock.
class LocalDay {
public:
    LocalDay() = delete;

    // yyyyMMdd as a number.
    static int todayNumber();
    // "yyyy-MM-dd".
    static QString todayText();
};
