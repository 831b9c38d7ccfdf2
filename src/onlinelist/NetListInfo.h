#pragma once

#include <QImage>
#include <QString>

#include <memory>

// One entry of a catalogue list of the older list screens: a ranking, a song list or a singer.
struct NetListInfo {
    QString cid;
    QString cname;
    QString sign;
    int cnum = 0;
    QString mtime;
    QString imgurl;
    int _typeid = 0;
    QImage iconimage;
    QString singer;
    int stype = 1;    // 2: a singer entry
    QString iconpath; // the entry's icon file
};

using NetListInfoPtr = std::shared_ptr<NetListInfo>;
