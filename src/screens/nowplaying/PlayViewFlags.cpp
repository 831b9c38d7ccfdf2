/*
 * Defines the flag the screens share; it starts out false.
 */
#include "screens/nowplaying/PlayViewFlags.h"

std::atomic<bool> g_isEnter{false};
