#pragma once

#include <QByteArray>
#include <QString>

// One song of a cloud list as the cloud-list service reports it. Hashes are 16 raw bytes, empty
// when missing.
struct CloudListFile {
    quint8 operatorFlag = 0; // from add replies
    quint32 fileID = 0;
    QByteArray fileHash;
    quint32 fileTimeLen = 0; // seconds
    quint32 fileSize = 0;
    quint32 fileOrderWeight = 0;
    quint16 bitRate = 0;
    QString fileName; // as the service keeps it, extension included
    qint8 bHasMV = 0;
    QByteArray mvHash;
    quint8 mvTrack = 0;
    quint8 mvType = 0;
    qint32 offlineState = 0;
};
