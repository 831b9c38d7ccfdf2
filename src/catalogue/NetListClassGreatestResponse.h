#pragma once

#include "catalogue/ResponseInfo.h"
#include "catalogue/GreatestItem.h"

#include <QString>

// The collections of a library class.
struct NetListClassGreatestResponse : ResponseInfo {
    QList<std::shared_ptr<GreatestItem>> greatestItems;
};
