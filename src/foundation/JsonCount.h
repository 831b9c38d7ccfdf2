#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// What Qt's JSON reader builds of a document, counted from its bytes in one walk without
// building anything, so that a document from outside can be refused before the reader spends
// memory and time on it. The walk reads the bytes the way the reader does (a leading UTF-8 byte
// order mark skipped, escapes, UTF-8 turned into UTF-16 units); on bytes the reader refuses the
// counts mean nothing, but the reader refuses those anyway.
struct JsonCount {
    // Array elements and object members at every depth (the document itself not counted); a
    // member whose name repeats is counted each time, as the reader reads each before it keeps
    // the last.
    qint64 values = 0;
    // UTF-16 units of every text, member names included.
    qint64 characters = 0;

    // The counts of a document; the walk stops as soon as either count passes its limit, so
    // past a limit a count only tells that it was passed.
    static JsonCount of(QByteArrayView document, qint64 maxValues, qint64 maxCharacters);
};
