/*
 * Holds the one definition behind the category the header declares.
 */
#include "lyrics/LyricsLog.h"

Q_LOGGING_CATEGORY(lcLyrics, "mubix.lyrics")
