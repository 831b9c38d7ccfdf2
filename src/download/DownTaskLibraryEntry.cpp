/*
 * Turns a finished download into a library row and enters it. The task must have its song set, and
 * the file should already stand at the save path, because the row takes its modification time from
 * there.
 */
#include "download/DownTaskLibraryEntry.h"

#include "download/DownTask.h"
#include "download/DownloadLog.h"
#include "foundation/MXCommonTools.h"

ManageAllMusic::NewRow DownTaskLibraryEntry::rowOf(const DownTask& task, ManageAllMusic::Origin origin)
{
    const SongInfoPtr s = task.songInfo();
    ManageAllMusic::NewRow row;
    row.musicName = s->fileName();
    row.musicPath = task.savePath();
    row.musicHash = s->strFileHash();
    row.musicTime = s->duration();
    row.musicAttribution = origin;
    row.fileSize = s->fileSize();
    row.bitRate = s->bitrate();
    row.mp3FileSize = s->mp3FileSize();
    row.m4aFileSize = s->m4aFileSize();
    row.modifiedDate = MXCommonTools::fileModifiedTime(task.savePath());
    row.superMp3Hash = s->superMp3Hash();
    row.superMp3FileSize = s->superMp3Size();
    return row;
}

bool DownTaskLibraryEntry::add(const DownTask& task, ManageAllMusic::Origin origin)
{
    const ManageAllMusic::NewRow row = rowOf(task, origin);
    // A song of OriginProgramFile goes through the replacing call, the same kind of entry
    // recordFinished() of the task store makes inside its transaction; a song of another origin is
    // created by name.
    const bool entered = origin == ManageAllMusic::OriginProgramFile ? ManageAllMusic::replaceSongFile(row)
                                                                     : ManageAllMusic::createWithMusicName(row);
    if (entered)
        return true;
    qCWarning(lcDownload) << "the library did not take" << task.savePath();
    return false;
}
