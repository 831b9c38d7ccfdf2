#pragma once

#include <QHashFunctions>

namespace ui {

// A row of a table: its section and its row within the section.
struct IndexPath {
    int section = 0;
    int row = 0;

    auto operator<=>(const IndexPath&) const = default;
    bool isValid() const { return section >= 0 && row >= 0; }
};

inline size_t qHash(const IndexPath& path, size_t seed = 0)
{
    return ::qHash(qint64(path.section) << 32 | quint32(path.row), seed);
}

} // namespace ui
