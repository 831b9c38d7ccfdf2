#pragma once

#include <QString>

namespace ui {
class ImageView;
}

// The small play-state icon: one image view for the whole process whose image follows the
// engine (play or pause highlight, or nothing). It lives from its first use to the end of the
// process and changes only on the main thread.
class PlayStat {
public:
    PlayStat() = delete;

    // The icon, made on first use with "statu_play_default.png", centred at (12, 22).
    static ui::ImageView* Getlplaystat();
    // Sets the icon's image from the engine's current state.
    static void refresh();

    // The image the icon shows: "statu_play_highlight.png" or "statu_pause_highlight.png", or
    // an empty name for none. An online song follows the stream state (starting, waiting for
    // data, playing and buffering show play; paused shows pause); a local song shows play while
    // its player plays and pause in the play manager's paused state.
    static QString imageNameFor(bool online, int streamState, bool localPlaying, int managerState);
};
