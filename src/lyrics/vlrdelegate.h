#pragma once

#include <QString>

// Receives the text of a lyric file from the reader, synchronously inside vlr::Translate. A null
// text means the body did not inflate or was not UTF-8.
class vlrdelegate {
public:
    virtual ~vlrdelegate() = default;
    virtual void explaSongWord(const QString& text) = 0;
};
