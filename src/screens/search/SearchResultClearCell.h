#pragma once

#include "screens/search/SearchResultCell.h"

// The history's last row, "清空搜索历史": a search result row with a line along its top.
class SearchResultClearCell : public SearchResultCell {
    Q_OBJECT
public:
    explicit SearchResultClearCell(const QString& reuseIdentifier)
        : SearchResultCell(reuseIdentifier, true)
    {
    }
};
