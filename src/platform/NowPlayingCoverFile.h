#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>

class QImage;

namespace platform {

// The file the remote controls' clients read the now-playing cover from. Each build of the
// metadata asks for it, on the main thread: the cover is written only when it differs from the
// one last written there (or that file went), and without waiting for the disk.
class NowPlayingCoverFile {
public:
    static NowPlayingCoverFile& instance();

    // The path of the file that holds cover, written when needed; null when it could not be
    // written (logged).
    QString pathFor(const QImage& cover);

private:
    bool stillWritten(const QString& path) const;

    std::mutex m_mutex;
    QString m_path;
    qint64 m_coverKey = 0;
    QByteArray m_png;
};

} // namespace platform
