#pragma once

#include <atomic>

// Whether the covers of the cloud lists were asked for, or restored from the settings, for the
// logged-in user. While clear, the next build of the cloud lists page asks for the covers it
// lacks; a login clears it, the page's build and the start-up restore of saved covers set it.
extern std::atomic<bool> netCollectionListMusicIsPlayed;
