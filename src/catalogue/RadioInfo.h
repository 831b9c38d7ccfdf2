#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// One radio station.
struct RadioInfo {
    // The side of the largest view that shows a station's icon (the play queue's station view):
    // icons are decoded at it.
    static constexpr int kIconSide = 200;
    static QSize iconSize() { return {kIconSide, kIconSide}; }

    qint32 radioID = 0;
    QString name;
    qint32 classID = 0;
    QString className; // the grouping key of the station lists
    qint32 type = 0;   // sent back with song requests
    qint32 heat = 0;
    QString imageName; // full address of the station icon
    QString description;
    bool isNew = false;
    QString addTime;
    QImage radioIcon;
    QString songOffset = QStringLiteral(""); // sent with song requests
    QString radioIDStr;                      // the id as sent with song requests

    QString debugDescription() const
    {
        return QStringLiteral("id=%1 name=%2 classID=%3 className=%4 type=%5 heat=%6 imageName=%7 "
                              "description=%8 isNew=%9 addTime=%10 songOffet=%11")
            .arg(QString::number(radioID), name, QString::number(classID), className, QString::number(type),
                 QString::number(heat), imageName, description, QString::number(isNew ? 1 : 0), addTime, songOffset);
    }
};
