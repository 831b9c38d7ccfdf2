#pragma once

#include "catalogue/ClassItem.h"
#include "catalogue/ResponseInfo.h"
#include <QMap>
#include <QStringList>

#include <QString>

// The classes of the music library.
struct NetListClassResponse : ResponseInfo {
    QList<std::shared_ptr<ClassItem>> classContent;    // top-level classes
    QList<std::shared_ptr<ClassItem>> allClassContent; // every sub-class, flattened
    QStringList allClassItemNames;                     // "全部" first on success, then the top-level names
    // top-level name -> its sub-classes, and "全部" -> allClassContent
    QMap<QString, QList<std::shared_ptr<ClassItem>>> classItemsDict;
};
