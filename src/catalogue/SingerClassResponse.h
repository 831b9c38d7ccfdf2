/*
 * Couples the status and error of a reply with the singer classes parsed from it.
 */
#pragma once

#include "catalogue/ResponseInfo.h"
#include "catalogue/SingerClassInfo.h"

#include <QString>

// The classes of singers.
struct SingerClassResponse : ResponseInfo {
    QList<std::shared_ptr<SingerClassInfo>> classItems;
};
