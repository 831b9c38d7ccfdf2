/*
 * Keeps three process-wide values that are read and written without a lock. Each is atomic by
 * itself only, so a reader of two of them may see values from different moments.
 */
#include "statistic/StatisticAppState.h"

#include <atomic>

namespace {
std::atomic<double> g_startUsedTime{0};
std::atomic<bool> g_usingFail{false};
std::atomic<bool> g_inBackground{false};
} // namespace

double StatisticAppState::startUsedTime() { return g_startUsedTime; }
void StatisticAppState::setStartUsedTime(double seconds) { g_startUsedTime = seconds; }
bool StatisticAppState::usingFail() { return g_usingFail; }
void StatisticAppState::setUsingFail(bool failed) { g_usingFail = failed; }
bool StatisticAppState::inBackground() { return g_inBackground; }
void StatisticAppState::setInBackground(bool background) { g_inBackground = background; }
