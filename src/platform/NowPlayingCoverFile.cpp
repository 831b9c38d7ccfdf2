#include "platform/NowPlayingCoverFile.h"

#include "platform/AppHome.h"
#include "platform/KeptFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

namespace platform {

NowPlayingCoverFile& NowPlayingCoverFile::instance()
{
    static NowPlayingCoverFile file;
    return file;
}

// What was written is there still: the caches folder is the user's to clear.
bool NowPlayingCoverFile::stillWritten(const QString& path) const
{
    const QFileInfo file(path);
    return path == m_path && file.isFile() && file.size() == m_png.size();
}

QString NowPlayingCoverFile::pathFor(const QImage& cover)
{
    const QString path = AppHome::cachesPath() + QStringLiteral("/nowplaying-cover.png");
    std::lock_guard lock(m_mutex);
    // The same picture (a copy of it shares its key) is not encoded again.
    if (cover.cacheKey() == m_coverKey && stillWritten(path))
        return path;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!cover.save(&buffer, "PNG"))
        return {};
    // A new file takes the path's place, so that whatever stood there is never opened: a FIFO's
    // open for writing would wait for a reader. A cover is kept for the clients of the moment
    // only, so nothing waits for the disk either.
    const bool same = png == m_png && stillWritten(path);
    if (!same && !KeptFile::writeUnsynced(path, png))
        return {};
    m_path = path;
    m_coverKey = cover.cacheKey();
    m_png = png;
    return path;
}

} // namespace platform
