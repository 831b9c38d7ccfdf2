/*
 * Supplies a grid's icons from memory, from stored files or by download. Callers ask memory() for
 * an immediate answer and load() for the rest, which falls back to fetch() when no usable file is
 * kept. Both slow paths put the icon in m_memory before telling the caller. They can outlast the
 * call, so the destructor cancels the downloads, and the decodes check m_alive before touching the
 * cache.
 */
#include "screens/home/GridIconCache.h"

#include "catalogue/VivirPicDataRead.h"
#include "onlinelist/GridIconLoader.h"
#include "settings/PictureDecodeQueue.h"

namespace {

const QSize kTile(GridIconCache::kTileSide, GridIconCache::kTileSide);

} // namespace

GridIconCache::GridIconCache(int limit)
    : m_memory(limit)
{
}

GridIconCache::~GridIconCache()
{
    for (const auto& loader : std::as_const(m_loaders))
        loader->cancelDownload();
}

QImage GridIconCache::memory(const QString& address) const
{
    const QImage* icon = m_memory.object(address);
    return icon ? *icon : QImage();
}

// The caller is not told when the address is empty, nor when no usable file is kept and mayFetch
// is false.
void GridIconCache::load(int key, const QString& address, bool mayFetch, Done done, bool onScreen)
{
    if (address.isEmpty())
        return;
    if (!VivirPicDataRead::isImageFileExist(address)) {
        if (mayFetch)
            fetch(key, address, std::move(done), onScreen);
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    PictureDecodeQueue::decodeFile(
        VivirPicDataRead::keptPicturePath(address), kTile,
        [this, alive, key, address, mayFetch, onScreen, done = std::move(done)](const QImage& icon) {
            if (alive.expired())
                return;
            if (icon.isNull()) {
                if (mayFetch)
                    fetch(key, address, done, onScreen);
                return;
            }
            // The cache takes ownership of the image. Each goes in at the default cost of 1, so
            // the limit counts icons, not bytes.
            m_memory.insert(address, new QImage(icon));
            if (done)
                done(key, icon);
        });
}

void GridIconCache::fetch(int key, const QString& address, Done done, bool onScreen)
{
    auto running = m_loaders.value(key);
    if (running && running->issuccess())
        return;
    if (running)
        running->cancelDownload();
    // The loader decoded the stored picture already, off the main thread.
    auto loader = GridIconLoader::create(address, key, [this, address, done = std::move(done)](int k) {
        const auto finished = m_loaders.value(k);
        const QImage icon = finished ? finished->image() : QImage();
        if (icon.isNull())
            return;
        m_memory.insert(address, new QImage(icon));
        if (done)
            done(k, icon);
    });
    loader->setShownSize(kTile);
    loader->setOnScreen(onScreen);
    m_loaders.insert(key, loader);
    loader->start();
}

int GridIconCache::tries(int key) const
{
    auto loader = m_loaders.value(key);
    return loader ? loader->tryTimes() : 0;
}
