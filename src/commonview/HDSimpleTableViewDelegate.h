#pragma once

#include "commonview/CellInfo.h"

#include <QString>
#include <QVariant>

#include <optional>

// What a song table tells and asks its owner; every method is optional. Rows are rows of the
// inner table. The colour questions get a record made for the call, never the table's own.
class HDSimpleTableViewDelegate {
public:
    virtual ~HDSimpleTableViewDelegate() = default;

    // A row was tapped outside edit mode, with the table's record of that row.
    virtual void didClickRow(int /*row*/, const CellInfoPtr& /*selCellInfo*/) {}
    // A row was tapped in edit mode.
    virtual void didClickRowWhenEdit(int /*row*/, const CellInfoPtr& /*selCellInfo*/) {}
    // Declared for the owners; the song tables never send it.
    virtual void didButtonClick(int /*index*/, const CellInfoPtr& /*selCellinfo*/) {}
    // An item of a row's menu was chosen, with the row and its record (the add-songs list).
    virtual void didMenuItemClick(const QVariant& /*menuItem*/, int /*row*/, const CellInfoPtr& /*selCellInfo*/) {}

    // A hex colour text for the row's title or sequence number. std::nullopt: the delegate does
    // not answer (the table's default applies); a null text: it answers with no colour.
    virtual std::optional<QString> titleColor(int /*row*/, const CellInfoPtr& /*selCellInfo*/) { return std::nullopt; }
    virtual std::optional<QString> sequenceColor(int /*row*/, const CellInfoPtr& /*selCellInfo*/)
    {
        return std::nullopt;
    }
};
