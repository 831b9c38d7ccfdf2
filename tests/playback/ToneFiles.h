#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

// Songs made at build time (tests/CMakeLists.txt) into media/ beside the test executables.
class ToneFiles {
public:
    static QString path(const QString& name)
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/media/") + name;
    }
    static QByteArray read(const QString& name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A 440 Hz tone of whole seconds as a 128 kb/s MP3.
    static QByteArray mp3(int seconds) { return read(QStringLiteral("tone_%1s.mp3").arg(seconds)); }
};
