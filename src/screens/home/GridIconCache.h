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
// size of a tile, whatever size the picture has, off the main thread. Main thread.
class GridIconCache {
public:
    // The side of the largest tile of a grid (the home's big tiles, hot singers, albums).
    static constexpr int kTileSide = 150;

    using Done = std::function<void(int key, const QImage& icon)>;

    explicit GridIconCache(int limit);
    ~GridIconCache();
    GridIconCache(const GridIconCache&) = delete;
    GridIconCache& operator=(const GridIconCache&) = delete;

    // From memory only; null when not there.
    QImage memory(const QString& address) const;
    // Reads the icon of item key from the image folder into memory, else (none kept, or the kept
    // one refused) downloads it when mayFetch, as fetch(); done is told once the icon is in
    // memory, never before this returns.
    void load(int key, const QString& address, bool mayFetch, Done done, bool onScreen = true);
    void clear() { m_memory.clear(); }
    // Downloads the icon of item key unless its download finished already (a running one is
    // replaced); done is told once the picture is stored and decoded. The icons of items off
    // screen are fetched after those on screen.
    void fetch(int key, const QString& address, Done done, bool onScreen = true);
    // How many times the item's download was started; 0 for none.
    int tries(int key) const;

private:
    QCache<QString, QImage> m_memory;
    QHash<int, std::shared_ptr<GridIconLoader>> m_loaders;
    // Expires with the cache, for the decodes of kept icons still under way.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
