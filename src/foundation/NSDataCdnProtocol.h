#pragma once

#include <QByteArray>

// zlib and gzip packing of request and reply bodies.
// A nil result is a null QByteArray.
class NSDataCdnProtocol {
public:
    NSDataCdnProtocol() = delete;

    // Upper bound of what gzipUnpack produces: a reply that would inflate beyond it is handed
    // back as it came, like any stream that does not end where expected.
    static constexpr qsizetype kMaxUnpackedSize = qsizetype(256) << 20;

    // The inflated bytes when `data` is one complete zlib stream or gzip stream (of one member or
    // more, joined); otherwise `data` itself (the same shared buffer), so callers may apply it to
    // every reply. A reader passes its own bound: the inflating stops there.
    static QByteArray gzipUnpack(const QByteArray& data, qsizetype maxSize = kMaxUnpackedSize);

    // One zlib stream (default level, Adler-32 trailer), or null on failure.
    static QByteArray compressData(const QByteArray& data);

    // One gzip stream, or null for empty input or on failure.
    static QByteArray gzipData(const QByteArray& data);

    // One raw deflate stream (no header, no trailer), or null for empty input or on failure.
    static QByteArray defalteData(const QByteArray& data);
};
