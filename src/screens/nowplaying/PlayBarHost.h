#pragma once

#include "screens/nowplaying/PlayBarViewHDDelegate.h"

#include <QObject>
#include <QRectF>

namespace ui {
class View;
}
class PlayBarViewHD;

// The root screen's play bar with what its taps open: the singer picture presents the
// now-playing screen over the root view, the queue button lays the play-queue list over it.
// A host area adds it with one line: PlayBarHost::attach(area, rootView); "showAnimation" makes
// the queue button pulse.
class PlayBarHost : public QObject, public PlayBarViewHDDelegate {
    Q_OBJECT
public:
    // Fills area with a play bar that follows its width; root is the view the screens open over.
    // The host lives as long as the bar.
    static PlayBarViewHD* attach(ui::View* area, ui::View* root);
    // The root screen's bar area of that frame with a bar attached (the root screen's play-bar
    // factory).
    static ui::View* rootBarArea(const QRectF& frame, ui::View* root);

    void singerBtnClicked() override;
    void showPlayList() override;
    ~PlayBarHost() override;

private:
    PlayBarHost(PlayBarViewHD* bar, ui::View* root);
    // The queue button swells and comes back (0.3 s each way) when a song was queued to play later.
    void didClickCueButton();

    PlayBarViewHD* m_bar;
    ui::View* m_root;
};
