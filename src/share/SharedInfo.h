#pragma once

#include <QImage>
#include <QString>

// The content of one share through a share service.
struct SharedInfo {
    QString text;
    QString tryListenUrl;
    QImage imgIcon;
    QString title;
    QString singerName;
    QString imgIconUrl;
    QString strFileHash;
    QString songUrl;
    int type = 0;
};
