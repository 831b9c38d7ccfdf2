#include "foundation/PngChunks.h"

#include "foundation/DeviceWalk.h"

#include <QByteArray>
#include <QIODevice>

#include <zlib.h>

namespace {

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
// The longest chunk PNG allows.
constexpr quint32 kMaxChunkBytes = 0x7FFFFFFF;
constexpr qsizetype kCrcBytes = 4;

quint32 chunkWord(const QByteArray& bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// The bytes a zlib stream inflates to, counted until they pass most; what does not inflate
// counts as far as it went (libpng drops such a text).
qint64 inflatedBytes(const QByteArray& compressed, qint64 most)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return 0;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    char scratch[16 * 1024];
    qint64 total = 0;
    int status = Z_OK;
    while (status == Z_OK && total <= most) {
        stream.next_out = reinterpret_cast<Bytef*>(scratch);
        stream.avail_out = sizeof scratch;
        status = inflate(&stream, Z_NO_FLUSH);
        total += qint64(sizeof scratch - stream.avail_out);
    }
    inflateEnd(&stream);
    return total;
}

// The text a text chunk holds, inflated, counted up to most. tEXt: keyword, a zero, the text.
// zTXt: keyword, a zero, the method, the compressed text. iTXt: keyword, a zero, whether
// compressed, the method, a language tag and a translated keyword each ended by a zero, the text.
qint64 textBytes(const QByteArray& type, const QByteArray& data, qint64 most)
{
    const qsizetype keywordEnd = data.indexOf('\0');
    if (type == "tEXt" || keywordEnd < 0)
        return data.size();
    if (type == "zTXt")
        return inflatedBytes(data.mid(keywordEnd + 2), most);
    const qsizetype flags = keywordEnd + 1;
    const qsizetype languageEnd = data.indexOf('\0', flags + 2);
    const qsizetype keywordTranslatedEnd = languageEnd < 0 ? -1 : data.indexOf('\0', languageEnd + 1);
    if (data.size() < flags + 2 || data.at(flags) == 0 || keywordTranslatedEnd < 0)
        return data.size();
    return inflatedBytes(data.mid(keywordTranslatedEnd + 1), most);
}

bool isText(const QByteArray& type) { return type == "tEXt" || type == "zTXt" || type == "iTXt"; }

PngChunks::Walk walkChunks(DeviceWalk& bytes)
{
    PngChunks::Walk walk;
    if (bytes.take(kSignature.size()) != kSignature)
        return walk;
    walk.outcome = PngChunks::Outcome::Taken;
    bool imageSeen = false;
    for (;;) {
        const QByteArray head = bytes.take(8);
        if (head.size() < 8)
            break;
        const quint32 length = chunkWord(head, 0);
        const QByteArray type = head.mid(4);
        // libpng refuses what follows such a length itself.
        if (length > kMaxChunkBytes || type == "IEND")
            break;
        imageSeen = imageSeen || type == "IDAT";
        if (!imageSeen && ++walk.chunksBeforeImage > PngChunks::kMaxChunksBeforeImage) {
            walk.outcome = PngChunks::Outcome::TooManyChunks;
            break;
        }
        if (!isText(type)) {
            if (!bytes.skip(qint64(length) + kCrcBytes))
                break;
            continue;
        }
        // A chunk longer than the bound holds more text than it, or data libpng drops.
        const qint64 left = PngChunks::kMaxTextBytes - walk.textBytes;
        walk.textBytes += length > left ? length : textBytes(type, bytes.take(length), left);
        if (walk.textBytes > PngChunks::kMaxTextBytes) {
            walk.outcome = PngChunks::Outcome::TooMuchText;
            break;
        }
        if (!bytes.skip(kCrcBytes))
            break;
    }
    return walk;
}

} // namespace

PngChunks::Walk PngChunks::walk(QIODevice& device)
{
    return DeviceWalk::fromPosition(device, walkChunks);
}
