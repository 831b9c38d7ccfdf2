#pragma once

#include <QList>
#include <memory>

#include <QString>

// One class of the music library; top-level classes hold their sub-classes.
struct ClassItem {
    qint32 tagID = 0;
    QString name;
    QString classImageUrl; // sub-classes only
    QList<std::shared_ptr<ClassItem>> subClassItem;
};
