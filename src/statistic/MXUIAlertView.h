#pragma once

#include "ui/AlertView.h"

// An alert that keeps the headset and lock-screen controls working while it is shown: the
// remote-control play, pause, toggle, next and previous events become the player's control
// notifications ("playorstop", "nextmusic", "premusic").
class MXUIAlertView : public ui::AlertView {
public:
    static constexpr int kRemoteControlEvent = 2;

    using ui::AlertView::AlertView;

    // An event of another type than kRemoteControlEvent is ignored; false when nothing was posted.
    bool remoteControlReceivedWithEvent(int type, int subtype);
};
