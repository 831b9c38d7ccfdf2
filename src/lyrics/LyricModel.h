#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rows and timed words of one lyric text. Rows are numbered in the order of the lines kept;
// each row has three lists (word texts, start offsets from the row's start, durations) that the
// parse fills independently, so every reader checks each list's bounds on its own. Times are in
// milliseconds. Not locked: its owner guards it.
class LyricModel {
public:
    // Lines before this index are the file's header and never rows.
    static constexpr int kHeaderLines = 5;

    void clear();
    // Adds the rows of the text to the model.
    void parse(const QString& text);
    bool isEmpty() const { return m_rowBegin.isEmpty() && m_words.isEmpty(); }
    int rowCount() const { return int(m_rowBegin.size()); }

    // Index of the element equal to value, else of the last one below it (0 when the first is
    // already greater), else the last index; -1 for an empty list. Stops at the first greater.
    static int findNear(double value, const QList<double>& times);
    int rowIndexByPlayTick(double tick) const { return findNear(tick, m_rowBegin); }
    // The row and word sung at tick. False when there is no such row or the row has no offsets;
    // true with row and word -1 before the first row. last: the word is one of the row's last two.
    bool getPlayWordForTick(double tick, int* row, int* word, bool* last) const;
    int rowStartTimeByIndex(int row) const;
    // Writes start and duration where the lists reach the word; false when the row has no lists.
    bool getWordInfo(int row, int word, int* start, int* duration) const;
    // The rows of the window around tick (n + 1 rows from one before the middle), each row's
    // words joined and followed by "\n"; null when there is no row or n < 1.
    QString lyricContent(double tick, int n) const;
    // The row's words before word w, joined; null when the row has no word list.
    QString drawContent(int row, int w) const;
    QString wordContent(int row, int word) const;
    QString rowContent(int row) const;
    bool hasWordList(int row) const { return row >= 0 && row < m_words.size(); }

    // A file may name any time; each one read is held within this many milliseconds either way
    // (about 28 hours), so that a row's start, a word's offset and the play position add up
    // within an int.
    static constexpr int kMaxTime = 100'000'000;

    // Reads the decimal number at the start of the text after blanks, held within kMaxTime; 0
    // when there is none.
    static double timeValue(QStringView text);

private:
    void parseRow(const QString& line, qsizetype bracket);

    QList<double> m_rowBegin;
    QList<QStringList> m_words;
    QList<QList<double>> m_wordStart;
    QList<QList<double>> m_wordDuration;
};
