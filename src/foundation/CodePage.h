#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Conversion between text and the bytes of a code page, the code page named by its
// CFStringEncoding number as the protocols and stored settings name it.
//
// Known code pages:
//   kUtf16    (256)        UTF-16 code units, little-endian. Encoding writes no byte-order mark;
//                          decoding honours a leading mark (FF FE or FE FF) and drops it, and
//                          reads little-endian when there is none.
//   kGb18030  (1586)       GB 18030, through glibc iconv.
//   kUtf8     (0x08000100) UTF-8; a leading byte-order mark is kept as U+FEFF.
//
// Both directions are strict: a text that is not well-formed (a lone surrogate), bytes that do
// not decode, a truncated multi-byte sequence or an unknown code-page number give std::nullopt,
// never a text or bytes with replacement characters. Empty input converts to an empty, non-null
// result. Stateless and thread-safe.
class CodePage {
public:
    static constexpr quint32 kUtf16 = 0x0100;
    static constexpr quint32 kGb18030 = 0x0632;
    static constexpr quint32 kUtf8 = 0x08000100;

    CodePage() = delete;

    // The text's bytes in the code page, or nullopt when it cannot be converted without loss.
    static std::optional<QByteArray> encode(const QString& text, quint32 cfEncoding);

    // The text that the bytes spell in the code page, or nullopt when they do not decode.
    static std::optional<QString> decode(const QByteArray& bytes, quint32 cfEncoding);

    // Whether encode/decode know the code page.
    static bool isSupported(quint32 cfEncoding);
};
