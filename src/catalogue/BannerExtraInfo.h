#pragma once

#include <QString>

// What a banner opens: a song list (cid, ctype, cname...) or a page (href).
struct BannerExtraInfo {
    qint32 cid = 0;
    qint32 ctype = 0;
    QString cname, singer, publishtime, imageurl, href;
};
