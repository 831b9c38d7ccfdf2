#pragma once

#include <QByteArray>
#include <QString>

// UTF-8 decoding that refuses malformed input instead of substituting characters.
class StrictUtf8 {
public:
    StrictUtf8() = delete;

    // The text the bytes spell (empty, not null, for no bytes); null when they are not UTF-8.
    static QString decode(const QByteArray& bytes);
};
