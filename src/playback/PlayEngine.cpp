#include "playback/PlayEngine.h"

#include <atomic>

namespace {
std::atomic<PlayEngine*> g_engine{nullptr};
}

PlayEngine* PlayEngine::instance() { return g_engine.load(); }

void PlayEngine::setInstance(PlayEngine* engine) { g_engine.store(engine); }
