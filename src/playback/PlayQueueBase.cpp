/*
 * Answers no song either way, for queues that override neither method.
 */
#include "playback/PlayQueueBase.h"

SongInfoPtr PlayQueueBase::nextSong(int, const SongInfoPtr&, bool) { return nullptr; }

SongInfoPtr PlayQueueBase::previousSong(int, const SongInfoPtr&) { return nullptr; }
