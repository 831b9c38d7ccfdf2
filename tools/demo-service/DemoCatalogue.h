#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The demo's songs: tones generated once with the ffmpeg command into a cache folder, each
// known to the tracker by the MD5 of its bytes.
class DemoCatalogue {
public:
    struct Song {
        QString title;
        QString hash;  // 32 upper-case hexadecimal digits
        QByteArray bytes;
        double seconds = 0;
    };

    // Makes (or reuses) the songs in folder; false when ffmpeg could not make them.
    bool build(const QString& folder);
    const Song* find(const QString& hash) const;
    const QList<Song>& songs() const { return m_songs; }

private:
    QList<Song> m_songs;
};
