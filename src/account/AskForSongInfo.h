#pragma once

#include <QByteArray>
#include <QString>

// One song of a download-right ask: its file name, file hash (16 bytes), bit rate, quality
// level and file extension.
struct AskForSongInfo {
    QString fileName;
    QByteArray hash;
    quint32 bitrate = 0;
    quint32 quality = 0;
    QString extname;
};
