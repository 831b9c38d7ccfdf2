#include "DemoCatalogue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

struct Tone {
    const char* title;
    int frequency;
    int seconds;
};

const Tone kTones[] = {
    {"Demo - A440", 440, 30},
    {"Demo - C523", 523, 45},
    {"Demo - E659", 659, 60},
};

} // namespace

bool DemoCatalogue::build(const QString& folder)
{
    QDir().mkpath(folder);
    for (const Tone& t : kTones) {
        const QString path = QDir(folder).filePath(QStringLiteral("tone%1.mp3").arg(t.frequency));
        if (!QFile::exists(path)) {
            const int rc = QProcess::execute(
                QStringLiteral("ffmpeg"),
                {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 QStringLiteral("sine=frequency=%1:duration=%2").arg(t.frequency).arg(t.seconds), "-ac", "2",
                 "-c:a", "libmp3lame", "-b:a", "128k", path});
            if (rc != 0)
                return false;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        Song song;
        song.title = QString::fromLatin1(t.title);
        song.bytes = f.readAll();
        song.hash = QString::fromLatin1(QCryptographicHash::hash(song.bytes, QCryptographicHash::Md5).toHex().toUpper());
        song.seconds = t.seconds;
        m_songs.append(song);
    }
    return true;
}

const DemoCatalogue::Song* DemoCatalogue::find(const QString& hash) const
{
    for (const Song& s : m_songs)
        if (s.hash.compare(hash, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}
