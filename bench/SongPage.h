#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// One page of a song list answer as the service sends it: `songs` songs of the fields a list
// row reads.
inline QJsonObject songPage(int songs)
{
    QJsonArray data;
    for (int i = 0; i < songs; ++i)
        data.append(QJsonObject{{"filename", QString("Singer %1 - Title %1【Live】").arg(i)},
                                {"hash", QString("%1").arg(i, 32, 16, QChar('0'))},
                                {"size", 4000000 + i},
                                {"m4asize", 0},
                                {"bitrate", 128},
                                {"extname", "mp3"},
                                {"timelength", 215},
                                {"owner", 3},
                                {"mvhash", ""},
                                {"feetype", 0},
                                {"320hash", ""},
                                {"320size", 0}});
    return QJsonObject{{"status", 1}, {"error", ""}, {"recordcount", songs}, {"data", data}};
}
