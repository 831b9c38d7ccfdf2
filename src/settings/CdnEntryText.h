#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The text of a configuration entry, gathered piece by piece as the reader hands it over. After
// each piece of plain characters the first "<![CDATA[" of the whole text gathered so far is
// removed, then its first "]]>": the markers of a document that was escaped twice. A marker that
// an earlier piece left (one piece held two) is the one the next piece removes, and a removal
// that joins a marker's halves makes a marker the next removal can find.
//
// The text gathered so far is never searched again from its start: each marker keeps the place
// before which no occurrence can begin, and a removal moves it back only by the marker's length.
// Characters are chained to the kept ones around them, so a removal in the middle moves nothing.
// Gathering costs time in proportion to the text, however many pieces it comes in.
class CdnEntryText {
public:
    CdnEntryText();

    // Appends plain characters, then removes the first of each marker.
    void appendCharacters(QStringView piece);
    // Appends the text of a CDATA section as it is.
    void appendCdata(QStringView piece);
    QString text() const;

    // Characters compared by the searches so far; tests read it to see that gathering is linear.
    qint64 comparisons() const { return m_comparisons; }

private:
    struct Marker {
        QLatin1String text;
        // The first character where an occurrence may begin; size() of the characters when none.
        qsizetype from = 0;
    };

    void append(QStringView piece);
    // Where the marker's first occurrence begins, or -1; moves its place on.
    qsizetype find(Marker& marker);
    void remove(qsizetype first, qsizetype count);
    // The kept character `count` places before `at` (size() standing for the end), or the first
    // kept one when there are fewer.
    qsizetype back(qsizetype at, qsizetype count) const;

    QString m_chars;         // every character appended, removed ones included
    QList<qsizetype> m_next; // the next kept character of each, -1 at the end
    QList<qsizetype> m_prev; // the kept character before each, -1 at the start
    QList<bool> m_removed;
    qsizetype m_first = -1;
    qsizetype m_last = -1;
    Marker m_markers[2];
    qint64 m_comparisons = 0;
};
