#pragma once

#include <QList>
#include <QString>

// A song group of the all-music table: the songs sharing one value of a column, with their count.
class ManageMusicType {
public:
    ManageMusicType(qint32 musicNum, const QString& tableTitle)
        : m_musicNum(musicNum)
        , m_tableTitle(tableTitle)
    {
    }

    qint32 MusicNum() const { return m_musicNum; }
    QString TableTitle() const { return m_tableTitle; }

    // Songs whose column holds the value; 0 for a name that is not a column.
    static int findCount(const QString& column, const QString& value);
    // One group per distinct value of the column.
    static QList<ManageMusicType> findAll(const QString& column);

private:
    qint32 m_musicNum;
    QString m_tableTitle;
};
