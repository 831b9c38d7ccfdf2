/*
 * Couples the status and error of a reply with its posts and the top-level "from" number.
 */
#pragma once

#include "catalogue/ResponseInfo.h"
#include "catalogue/WeiboItem.h"

#include <QString>

// A singer's microblog posts.
struct SingerWeiboResponse : ResponseInfo {
    qint32 from = 0;
    QList<std::shared_ptr<WeiboItem>> weiboItems;
};
