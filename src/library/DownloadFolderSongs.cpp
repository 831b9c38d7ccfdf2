#include "library/DownloadFolderSongs.h"

#include "foundation/MXCommonTools.h"
#include "foundation/NSDataMD5.h"
#include "library/LibraryLog.h"
#include "library/LibraryRebuild.h"
#include "library/ManageAllMusic.h"
#include "library/SongShareMgr.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kHighQualityEnd = QStringLiteral("_HQ.mp3");

// The MD5 of the file in hex; empty when it cannot be read. A finished mp3 download matched
// the service's file hash, so the digest is that hash again.
QString fileDigest(const QString& path)
{
    QString why;
    const QByteArray digest = NSDataMD5::ofFile(path, &why);
    if (digest.isEmpty()) {
        qCWarning(lcLibrary) << "no digest of" << path << why;
        return {};
    }
    return QString::fromLatin1(digest.toHex());
}

// The row a finished download would have left, as far as the file tells: the song's name is
// the file's without the ending a download gives it ("_HQ.mp3", ".mp3", ".m4a"); the hash is
// the file's digest for the two mp3 kinds, and unknown for an m4a, whose file is not the one
// the service's hash names.
ManageAllMusic::NewRow rowOfSongFile(const QFileInfo& file)
{
    ManageAllMusic::NewRow row;
    const QString name = file.fileName();
    const bool highQuality = name.endsWith(kHighQualityEnd, Qt::CaseInsensitive);
    const bool m4a = file.suffix().compare(QLatin1String("m4a"), Qt::CaseInsensitive) == 0;
    row.musicName = highQuality ? name.left(name.size() - kHighQualityEnd.size()) : file.completeBaseName();
    row.musicPath = file.absoluteFilePath();
    row.musicAttribution = ManageAllMusic::OriginProgramFile;
    row.fileSize = double(file.size());
    row.modifiedDate = MXCommonTools::fileModifiedTime(row.musicPath);
    if (highQuality) {
        row.superMp3Hash = fileDigest(row.musicPath);
        row.superMp3FileSize = row.fileSize;
    } else if (m4a) {
        row.m4aFileSize = row.fileSize;
    } else {
        row.musicHash = fileDigest(row.musicPath);
        row.mp3FileSize = row.fileSize;
    }
    return row;
}

} // namespace

DownloadFolderSongs::Listed DownloadFolderSongs::relist(std::stop_token stop)
{
    const QDir folder(MXCommonTools::targetFileDir());
    Listed listed;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
        if (stop.stop_requested()) {
            listed.stopped = true;
            qCInfo(lcLibrary) << "listing the download folder stopped before" << file.fileName();
            break;
        }
        if (!SongShareMgr::isSupportFile(file.filePath()) || ManageAllMusic::findMusicIDbyPath(file.absoluteFilePath()) >= 0)
            continue;
        if (ManageAllMusic::createWithMusicName(rowOfSongFile(file))) {
            ++listed.added;
        } else {
            ++listed.refused;
            qCWarning(lcLibrary) << "the library did not take the downloaded song" << file.absoluteFilePath();
        }
    }
    qCInfo(lcLibrary) << listed.added << "songs of the download folder listed in the library again," << listed.refused
                      << "not taken";
    return listed;
}

void DownloadFolderSongs::relistWhenOwed(std::stop_token stop)
{
    if (!LibraryRebuild::owed().testFlag(LibraryRebuild::Debt::Relisting))
        return;
    const Listed listed = relist(stop);
    if (listed.refused == 0 && !listed.stopped)
        LibraryRebuild::paid(LibraryRebuild::Debt::Relisting);
    else
        qCWarning(lcLibrary) << "downloaded songs are still to be listed again; the next start tries once more";
}
