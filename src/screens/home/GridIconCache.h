#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class GridIconLoader;

// The icons of one grid: decoded pictures kept in memory by address (up to a count), read from
// the image folder on a miss, and one download per grid item when neither has it. A finished
// download is not started again; the cache's downloads end with it. Icons are decoded at the
// size of a tile, whatever size the picture has. Main thread.
class GridIconCache {
public:
    // The side of the largest tile of a grid (the home's big tiles, hot singers, albums).
    static constexpr int kTileSide = 150;

    using Done = std::function<void(int key, const QImage& icon)>;

    explicit GridIconCache(int limit);
    ~GridIconCache();
    GridIconCache(const GridIconCache&) = delete;
    GridIconCache& operator=(const GridIconCache&) = delete;

    // From memory, else from the image folder (then kept in memory); null when neither has it.
    QImage cached(const QString& address);
    // From memory only; null when not there.
    QImage memory(const QString& address) const;
    void clear() { m_memory.clear(); }
    // Downloads the icon of item key unless its download finished already (a running one is
    // replaced); done is told once the picture is stored and decoded.
    void fetch(int key, const QString& address, Done done);
    // How many times the item's download was started; 0 for none.
    int tries(int key) const;

private:
    QCache<QString, QImage> m_memory;
    QHash<int, std::shared_ptr<GridIconLoader>> m_loaders;
};
