/*
 * Sets only the id and the two fixed texts; the rendering is inherited unchanged from
 * FormattedActionRecord.
 */
#pragma once

#include "statistic/FormattedActionRecord.h"

// A whole list was collected.
class ListOperationCollectionAction : public FormattedActionRecord {
public:
    ListOperationCollectionAction()
        : FormattedActionRecord(1027, QStringLiteral("收藏列表"), QStringLiteral("歌曲列表操作"))
    {
    }
};
