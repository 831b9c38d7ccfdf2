#pragma once

#include <QString>
#include <QStringList>

// An older play list of song addresses with a play index and the id of the list it was made
// from (-1: none). Nothing in the application uses it or its subclasses.
class PlayListBase {
public:
    virtual ~PlayListBase() = default;

    qint32 curPlayIndex() const { return m_curPlayIndex; }
    void setCurPlayIndex(qint32 index) { m_curPlayIndex = index; }
    QStringList playList() const { return m_playList; }
    // The index becomes that of the first entry equal to the address; unknown addresses change nothing.
    void setCurPlayIndexForURL(const QString& url);
    qint32 userDefineID() const { return m_destID; }
    void setDefineID(qint32 id) { m_destID = id; }
    // The entry after the play index, the first after the last; the one before, the last
    // before the first. Null for an empty list; neither moves the index.
    QString nextMusic() const;
    QString previoursMusic() const;

protected:
    qint32 m_curPlayIndex = 0;
    QStringList m_playList;
    qint32 m_destID = -1;
};
