#pragma once

#include <QImage>

// The base of the catalogue's item records: the item's picture once a screen or a parser has it.
struct UIItemHelper {
    virtual ~UIItemHelper() = default;
    QImage image;
};
