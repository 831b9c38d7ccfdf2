/*
 * Gives a task's log text and the size of its temporary file.
 */
#include "download/DownTask.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

QString DownTask::description() const
{
    const SongInfoPtr song = songInfo();
    return QStringLiteral("\r\nfile_name=%1\r\nurl=%2\r\nsavePath=%3\r\ntempPath=%4\r\nfileHash=%5")
        .arg(song ? song->fileName() : QString(), song ? song->songURL() : QString(), savePath(), tempPath(),
             song ? song->strFileHash() : QString());
}

qint32 DownTask::keptTempBytes() const
{
    const QString path = tempPath();
    const qint64 size = path.isEmpty() ? 0 : QFileInfo(path).size();
    // The size is held within 0 and the largest qint32, so a file of 3 GiB answers 2147483647
    // instead of wrapping to a negative count.
    return qint32(std::clamp<qint64>(size, 0, std::numeric_limits<qint32>::max()));
}
