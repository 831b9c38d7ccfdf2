#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>

#include <gtest/gtest.h>

// Copies an untagged MP3 of a sine tone (made at build time into media/ beside the test
// executables; 1 or 2 seconds) to path and gives it the tags that are not null.
inline void makeTaggedMp3(const QString& path, const QString& title, const QString& artist,
                          const QString& album = QString(), double seconds = 1.0)
{
    const QString source =
        QCoreApplication::applicationDirPath() + QStringLiteral("/media/untagged_%1s.mp3").arg(int(seconds));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(source, path)) << source.toStdString();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    ASSERT_TRUE(file.isValid());
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    const auto text = [](const QString& s) { return TagLib::String(s.toStdString(), TagLib::String::UTF8); };
    if (!title.isNull())
        tag->setTitle(text(title));
    if (!artist.isNull())
        tag->setArtist(text(artist));
    if (!album.isNull())
        tag->setAlbum(text(album));
    ASSERT_TRUE(file.save());
}
