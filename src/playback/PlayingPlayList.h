#pragma once

#include "playback/PlayListBase.h"

// The older list of what plays, shuffled when random play is switched on.
class PlayingPlayList : public PlayListBase {
public:
    void reset(const QStringList& list) { m_playList = list; }
    // Switching to mode 1 shuffles the list (each address leaves its place); any mode is kept.
    void setPlayMode(qint32 mode);
    qint32 playmode() const { return m_playmode; }

private:
    qint32 m_playmode = 0;
};
