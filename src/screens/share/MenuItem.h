#pragma once

#include <QImage>
#include <QString>

// One share target of the share menu: its picture and title.
struct MenuItem {
    QImage img;
    QString title;
};
