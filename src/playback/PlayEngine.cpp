/*
 * Holds the installed engine in an atomic pointer, so any thread can ask for it; the pointer does
 * not own the engine.
 */
#include "playback/PlayEngine.h"

#include "foundation/MXCommonTools.h"

#include <atomic>

namespace {
std::atomic<PlayEngine*> g_engine{nullptr};
}

PlayEngine* PlayEngine::instance() { return g_engine.load(); }

void PlayEngine::songWithinReach()
{
    if (PlayEngine* engine = instance())
        engine->prepareForFirstSong();
}

void PlayEngine::setInstance(PlayEngine* engine)
{
    g_engine.store(engine);
    // The song-title notice hands the title to whichever engine is installed.
    MXCommonTools::setCurSongTitleHandler([](const QString& title) {
        // The engine is looked up at each call, so the handler does nothing after an uninstall.
        if (PlayEngine* current = PlayEngine::instance(); current && !title.isNull())
            current->setCurSongTitle(title);
    });
}
