/*
 * Holds the single shared flag, which starts clear in every process.
 */
#include "cloud/CloudCoverFlag.h"

std::atomic<bool> netCollectionListMusicIsPlayed{false};
