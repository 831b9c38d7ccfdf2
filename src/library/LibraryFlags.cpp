/*
 * Defines the process-wide import flags; all of them start out false.
 */
#include "library/LibraryFlags.h"

std::atomic<bool> g_isFinishedWriteBase{false};
std::atomic<bool> g_isStart{false};
std::atomic<bool> g_isIpodSynding{false};
std::atomic<bool> g_isIpodSyndingForPlayView{false};
