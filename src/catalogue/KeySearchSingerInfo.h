#pragma once

#include "catalogue/ResponseInfo.h"
#include "library/SongInfo.h"

#include <QList>
#include <QString>
#include <QVariantList>

// The combined search (songs of a keyword with an optional singer row) and the result counts of
// a keyword. A reply has a singer row exactly when singerName is set.
struct KeySearchSingerInfo : ResponseInfo {
    qint32 singerID = 0;
    QString singerName;
    qint32 recordCount = 0; // songs found in all pages
    QList<SongInfoPtr> songs;
    QVariantList singers, categorys, fms; // never filled
    qint32 mvCount = 0;
    qint32 singerMVCount = 0;
    qint32 albumcount = 0; // of the singer row; of the keyword for the result counts
    qint32 songcount = 0;  // of the singer row
    qint32 recommendCount = 0;
    quint32 searchType = 0;
};
