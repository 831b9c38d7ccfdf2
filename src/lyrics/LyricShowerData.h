#pragma once

#include <QString>
#include <QVariantMap>

// The time offset of one lyric file, in seconds; positive runs the lyric ahead of the song.
struct LyricShowerData {
    QString lyricFileName;
    double adjustTimeLen = 0;

    // As carried under "object" of "lyric_adjust_time_change".
    QVariantMap toMap() const;
    static LyricShowerData fromMap(const QVariantMap& map);
};
