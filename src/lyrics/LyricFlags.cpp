/*
 * Defines the shared flag, false at start, so positions are ignored until it is set.
 */
#include "lyrics/LyricFlags.h"

std::atomic<bool> g_isPlayView{false};
