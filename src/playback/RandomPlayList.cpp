/*
 * Keeps one shared, shuffled copy of an address list, replaced when another id arrives in play
 * mode 1.
 */
#include "playback/RandomPlayList.h"

#include "platform/Singleton.h"
#include "playback/PlayEngine.h"
#include "playback/ShuffleOrder.h"

std::shared_ptr<RandomPlayList> RandomPlayList::randomPlayList() { return platform::Singleton<RandomPlayList>::shared(); }

void RandomPlayList::reset() { platform::Singleton<RandomPlayList>::reset(); }

void RandomPlayList::initRandomList(const QStringList& list, qint32 destID)
{
    const PlayEngine* engine = PlayEngine::instance();
    // The id alone decides: the same id keeps the order and play index even if the addresses
    // differ.
    if (!engine || engine->playMode() != 1 || destID == m_destID)
        return;
    m_playList = list;
    shuffleIntoOneCycle(m_playList);
    m_destID = destID;
    m_curPlayIndex = 0;
}
