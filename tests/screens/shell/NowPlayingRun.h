#pragma once

#include "AppRun.h"

#include "playback/PlayEngine.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/PlayViewFlags.h"
#include "ui/Button.h"

// The play bar in a view or among its subviews, or null.
inline PlayBarViewHD* barIn(ui::View* view)
{
    if (auto* bar = qobject_cast<PlayBarViewHD*>(view))
        return bar;
    for (ui::View* child : view->subviews())
        if (PlayBarViewHD* bar = barIn(child))
            return bar;
    return nullptr;
}

inline QPointF centreOf(const ui::View* view) { return view->convertPoint(view->bounds().center(), nullptr); }

// Starts a song of the application's folder, of the given length, and opens the now-playing
// screen from the play bar. A song lasts a minute unless asked otherwise, longer than any road
// after it takes on a busy machine: the next song would bring its own picture, title and heart
// to the screen in the middle of a road.
inline QString openNowPlaying(AppRun& run, const QString& home, int songSeconds = 60)
{
    run.app.waitForStartupThread();
    run.clock->advance(AppDelegate::kSecondPhaseDelayMs);
    const QList<SongInfoPtr> songs = localSongs(home, songSeconds);
    MXCommonTools::playLocalSong(0, songs.first(), songs);
    CHECK(processEventsUntil([] { return PlayEngine::instance() && PlayEngine::instance()->curPlaySongInfo(); }),
          "no song playing");

    PlayBarViewHD* bar = barIn(run.root()->playBar());
    CHECK(bar, "no play bar on the root screen");
    run.settle();

    CHECK(processEventsUntil([&] {
              run.clock->advance(100);
              return run.app.window()->rootView()->hitTest(centreOf(bar->singerImageShow())) == bar->singerImageShow();
          }),
          "the play bar's picture takes no touch");
    run.tap(centreOf(bar->singerImageShow()));
    CHECK(g_isPlayView, "the now-playing screen did not open");
    run.settle();
    return {};
}
