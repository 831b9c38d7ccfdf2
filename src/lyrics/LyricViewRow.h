#pragma once

#include <QList>
#include <QString>

// One row of the second lyric parser: start and duration in ms, the timed words (offsets from
// the row start), and the words' texts joined.
struct LyricViewRow {
    struct Word {
        int offset = 0;
        int duration = 0;
        QString text;
        bool operator==(const Word&) const = default;
    };
    int start = 0;
    int duration = 0;
    QList<Word> words;
    QString text;
    bool operator==(const LyricViewRow&) const = default;
};
