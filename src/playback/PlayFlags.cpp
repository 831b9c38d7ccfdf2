/*
 * Gives each flag its one definition; each access alone is atomic, a sequence is not.
 */
#include "playback/PlayFlags.h"

std::atomic<bool> g_isFirstPlayLocalMusic{false};
std::atomic<bool> g_isFirstClickPlaylMusic{false};
std::atomic<int> g_playListType{0};
std::atomic<bool> g_isplaymv{false};
