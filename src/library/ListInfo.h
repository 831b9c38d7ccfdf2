#pragma once

#include <QString>

// A summary of a song list: its name, how many songs it holds and its owner.
class ListInfo {
public:
    QString ListName() const { return m_listName; }
    void setListName(const QString& name) { m_listName = name; }
    qint32 count() const { return m_count; }
    void setCount(qint32 count) { m_count = count; }
    qint32 ower() const { return m_ower; }
    void setOwer(qint32 owner) { m_ower = owner; }

private:
    QString m_listName;
    qint32 m_count = 0;
    qint32 m_ower = 0;
};
