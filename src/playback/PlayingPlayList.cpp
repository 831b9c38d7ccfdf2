/*
 * Shuffles the list in place on entering mode 1; leaving it restores no earlier order.
 */
#include "playback/PlayingPlayList.h"

#include "playback/ShuffleOrder.h"

void PlayingPlayList::setPlayMode(qint32 mode)
{
    if (mode != m_playmode && mode == 1)
        shuffleIntoOneCycle(m_playList);
    m_playmode = mode;
}
