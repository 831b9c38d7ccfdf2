/*
 * Turns the application clock's milliseconds into a local calendar date, so 5 March 2024 gives
 * 20240305 as a number and "2024-03-05" as text.
 */
#include "library/LocalDay.h"

#include "platform/Clock.h"

#include <QDateTime>

namespace {
QDate today() { return QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs()).toLocalTime().date(); }
}

int LocalDay::todayNumber() { return today().toString(QStringLiteral("yyyyMMdd")).toInt(); }
QString LocalDay::todayText() { return today().toString(QStringLiteral("yyyy-MM-dd")); }
