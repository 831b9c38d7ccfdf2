#pragma once

#include "catalogue/UIItemHelper.h"

#include <QString>

// One class of singers.
struct SingerClassInfo : UIItemHelper {
    qint32 classID = 0;
    QString className;
    QString imgURL;
};
