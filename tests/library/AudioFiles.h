#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// Writes a short MP3 of a sine tone with the given tags, using the ffmpeg command.
inline void makeTaggedMp3(const QString& path, const QString& title, const QString& artist,
                          const QString& album = QString(), double seconds = 1.0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList args = {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                        QStringLiteral("-ar"), QStringLiteral("22050"), QStringLiteral("-b:a"), QStringLiteral("32k")};
    if (!title.isNull())
        args << QStringLiteral("-metadata") << QStringLiteral("title=%1").arg(title);
    if (!artist.isNull())
        args << QStringLiteral("-metadata") << QStringLiteral("artist=%1").arg(artist);
    if (!album.isNull())
        args << QStringLiteral("-metadata") << QStringLiteral("album=%1").arg(album);
    args << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    ASSERT_TRUE(ffmpeg.waitForFinished(20000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
}
