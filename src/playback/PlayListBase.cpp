/*
 * Steps through a list of addresses around the play index, wrapping at both ends.
 */
#include "playback/PlayListBase.h"

void PlayListBase::setCurPlayIndexForURL(const QString& url)
{
    const qsizetype at = m_playList.indexOf(url);
    if (at >= 0)
        m_curPlayIndex = qint32(at);
}

QString PlayListBase::nextMusic() const
{
    if (m_playList.isEmpty())
        return {};
    // Widened to 64 bits so that adding 1 cannot overflow. With 3 entries, index 2 gives 3, out of
    // range, hence entry 0.
    const qint64 next = qint64(m_curPlayIndex) + 1;
    return m_playList.at(next >= 0 && next < m_playList.size() ? next : 0);
}

QString PlayListBase::previoursMusic() const
{
    if (m_playList.isEmpty())
        return {};
    const qint64 previous = qint64(m_curPlayIndex) - 1;
    return m_playList.at(previous >= 0 && previous < m_playList.size() ? previous : m_playList.size() - 1);
}
