#pragma once

#include "DemoLyrics.h"
#include "foundation/fileengine.h"
#include "lyrics/LyricControl.h"

#include <QFile>

// Writes the lyric of the longest demo song into the lyrics folder under that name, repeated so
// that a benchmark's run never reaches its end; answers the name.
inline QString writeLongDemoLyric(const QString& name)
{
    const DemoCatalogue catalogue = DemoCatalogue::standard();
    const DemoSong& song = catalogue.songs()[1];
    std::vector<VlrWriter::Row> rows;
    const int songMs = int(song.notes.size() * song.noteSeconds * 1000);
    for (int pass = 0; pass < 40; ++pass)
        for (VlrWriter::Row row : DemoLyrics::rows(song)) {
            row.startMs += pass * songMs;
            rows.push_back(row);
        }
    const std::string file = VlrWriter::pack(VlrWriter::text(rows));
    QFile out(fileengine::lyricPath() + u'/' + name);
    out.open(QIODevice::WriteOnly);
    out.write(file.data(), qint64(file.size()));
    return name;
}

// Whether the view read the lyric into rows: without them it follows nothing, at no cost.
inline bool holdsLyric(LyricControl& view)
{
    std::lock_guard hold(view.vlrDataLock());
    return view.model().rowCount() > 0;
}
