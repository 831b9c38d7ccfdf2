#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Songs made once per test run from a generated tone by the ffmpeg command.
class ToneFiles {
public:
    // seconds of a 440 Hz tone, encoded by codec ("libmp3lame" or "aac") into extension's container.
    static QByteArray make(double seconds, const QString& codec, const QString& extension,
                           const QString& bitRate = QStringLiteral("128k"))
    {
        static QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone_%1_%2_%3.%4")
                                              .arg(seconds).arg(codec, bitRate, extension));
        if (!QFile::exists(path)) {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                         {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ac", "2",
                          "-c:a", codec, "-b:a", bitRate, path});
            ffmpeg.waitForFinished(60000);
        }
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
