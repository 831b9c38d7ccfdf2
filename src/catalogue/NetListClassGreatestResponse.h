#pragma once

#include "catalogue/GreatestItem.h"
#include "catalogue/ResponseInfo.h"

#include <QString>

// The collections of a library class.
struct NetListClassGreatestResponse : ResponseInfo {
    QList<std::shared_ptr<GreatestItem>> greatestItems;
};
