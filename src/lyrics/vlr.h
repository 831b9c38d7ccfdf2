#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

class vlrdelegate;

// Reader of the service's lyric files (".vlr"): a 4-byte header, then a zlib (or gzip) stream
// whose bytes are XORed with a 16-byte table. Keeps no state between calls.
class vlr {
public:
    static constexpr int kHeaderLength = 4;
    // Lyric files are a few kilobytes; anything larger is not read.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    // A song's lyric has some tens of rows of some tens of words, some thousands of characters.
    // Every play parses them all, once for each of the screen's views, and each view keeps every
    // word as a string of its own with its times (some 70 bytes beside its letters) and every row
    // in lists of its own (some 200); every position tick walks the rows up to the sung one and
    // that row's words. So the text in all is bounded, and the rows and words in all so that
    // what their parse holds stays within what the text itself costs: a text past any of these is
    // no lyric. Rows are counted as the parsers split them (lines ending "\r\n", the header's
    // included), words as the "<" that opens each word's times, characters as UTF-16 units, times,
    // tags and line ends included.
    static constexpr int kMaxCharacters = 262'144;
    static constexpr int kMaxRows = 2'000;
    static constexpr int kMaxRowWords = 1'000;
    static constexpr int kMaxWords = 10'000;
    // A row is some hundreds of characters; the rows on show are shaped again at every paint,
    // whole, however little of them fits (a row of a million characters costs a tenth of a
    // second each time, one at this bound a few milliseconds). Counted as the rows are split,
    // times and word tags included.
    static constexpr int kMaxRowCharacters = 16'384;
    // The UTF-8 of a text within kMaxCharacters: a stream that inflates past it is no lyric, and
    // is not inflated further.
    static constexpr qint64 kMaxTextBytes = 3 * qint64(kMaxCharacters);

    // The scrambling table of the format.
    static const unsigned char magic[16];

    vlrdelegate* vlrdel() const { return m_delegate; }
    void setVlrdel(vlrdelegate* delegate) { m_delegate = delegate; }
    QVariantList id3info() const { return m_id3info; }
    void setId3info(const QVariantList& info) { m_id3info = info; }

    // Reads the file at path and hands its text to the delegate. True when the file is missing
    // (the delegate is not called) or was read; false when it is shorter than its header, too
    // large, or cannot be read whole.
    bool Translate(const QString& path);
    // The text of a lyric file's bytes; null when they are no lyric: shorter than the header,
    // larger than kMaxFileBytes, a body that does not inflate or is not UTF-8, a text past the
    // characters, rows and words a lyric may have. A header alone is the empty text.
    static QString textOfFile(const QByteArray& bytes);
    // Why the text has more characters, rows, words or characters in a row than a lyric may
    // have; empty when it has not.
    static QString boundRefusal(QStringView text);
    // Inflates a zlib or gzip stream; the input itself when empty, null on failure or when the
    // result would pass kMaxTextBytes.
    static QByteArray uncompressZippedData(const QByteArray& data);
    // XORs the bytes in place with the table, index 0 at the first byte.
    static void scramble(QByteArray& body);
    void explaSongWord(const QString& text);
    static QByteArray Unicode2GBK(const QString& text);
    static QString GBKtoUTF8(const QString& text);

private:
    vlrdelegate* m_delegate = nullptr;
    QVariantList m_id3info;
};
