#include "download/DownTask.h"

QString DownTask::description() const
{
    const SongInfoPtr song = songInfo();
    return QStringLiteral("\r\nfile_name=%1\r\nurl=%2\r\nsavePath=%3\r\ntempPath=%4\r\nfileHash=%5")
        .arg(song ? song->fileName() : QString(), song ? song->songURL() : QString(), savePath(), tempPath(),
             song ? song->strFileHash() : QString());
}
