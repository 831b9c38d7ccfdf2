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
// A chunk's length and type.
constexpr qsizetype kHeadBytes = 8;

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

// Counts a chunk against the bounds on chunks: those in front of the image data, and all.
PngChunks::Outcome countChunk(PngChunks::Walk& walk, bool imageSeen)
{
    if (!imageSeen && ++walk.chunksBeforeImage > PngChunks::kMaxChunksBeforeImage)
        return PngChunks::Outcome::TooManyChunks;
    if (++walk.chunks > PngChunks::kMaxChunks)
        return PngChunks::Outcome::TooManyChunks;
    return PngChunks::Outcome::Taken;
}

// Reads a text chunk's data and counts its text; the check sum is left to the caller.
PngChunks::Outcome countText(DeviceWalk& bytes, PngChunks::Walk& walk, const QByteArray& type, quint32 length)
{
    // A chunk longer than the bound holds more text than it, or data libpng drops.
    const qint64 left = PngChunks::kMaxTextBytes - walk.textBytes;
    if (length > left) {
        walk.textBytes += length;
        return PngChunks::Outcome::TooMuchText;
    }
    const QByteArray data = bytes.take(length);
    if (data.size() < qsizetype(length))
        return PngChunks::Outcome::ChunkPastEnd;
    walk.textBytes += textBytes(type, data, left);
    return walk.textBytes > PngChunks::kMaxTextBytes ? PngChunks::Outcome::TooMuchText : PngChunks::Outcome::Taken;
}

// Passes over one chunk whose head was read, counting it: Taken when the walk goes on.
PngChunks::Outcome walkChunk(DeviceWalk& bytes, PngChunks::Walk& walk, const QByteArray& type, quint32 length,
                             bool imageSeen)
{
    if (const PngChunks::Outcome counted = countChunk(walk, imageSeen); counted != PngChunks::Outcome::Taken)
        return counted;
    if (isText(type)) {
        if (const PngChunks::Outcome text = countText(bytes, walk, type, length); text != PngChunks::Outcome::Taken)
            return text;
    } else if (!bytes.skip(length)) {
        return PngChunks::Outcome::ChunkPastEnd;
    }
    return bytes.skip(kCrcBytes) ? PngChunks::Outcome::Taken : PngChunks::Outcome::ChunkPastEnd;
}

PngChunks::Walk walkChunks(DeviceWalk& bytes)
{
    PngChunks::Walk walk;
    if (bytes.take(kSignature.size()) != kSignature)
        return walk;
    walk.outcome = PngChunks::Outcome::Taken;
    bool imageSeen = false;
    while (walk.outcome == PngChunks::Outcome::Taken) {
        const QByteArray head = bytes.take(kHeadBytes);
        // The bytes may end between chunks: the reader tells whether the picture is whole.
        if (head.isEmpty())
            break;
        if (head.size() < kHeadBytes) {
            walk.outcome = PngChunks::Outcome::ChunkPastEnd;
            break;
        }
        const quint32 length = chunkWord(head, 0);
        const QByteArray type = head.mid(4);
        // libpng refuses what follows such a length itself.
        if (length > kMaxChunkBytes || type == "IEND")
            break;
        imageSeen = imageSeen || type == "IDAT";
        walk.outcome = walkChunk(bytes, walk, type, length, imageSeen);
    }
    return walk;
}

} // namespace

PngChunks::Walk PngChunks::walk(QIODevice& device)
{
    return DeviceWalk::fromPosition(device, walkChunks);
}
