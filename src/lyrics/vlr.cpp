/*
 * Turns the bytes of a lyric file into bounded text for the delegate. Translate() checks the size
 * and reads the file; textOfFile() then drops the header, undoes the XOR, inflates, decodes strict
 * UTF-8 and checks the text's bounds. The order matters, as each step works on the output of the
 * one before, and a step that fails ends the chain with a null text.
 */
#include "lyrics/vlr.h"

#include "foundation/CodePage.h"
#include "foundation/StrictUtf8.h"
#include "lyrics/LyricsLog.h"
#include "lyrics/vlrdelegate.h"
#include "platform/KeptFile.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

const unsigned char vlr::magic[16] = {0x9a, 0x1f, 0xc3, 0xe8, 0x6b, 0x0d, 0x27, 0xf4,
                                      0xe5, 0xa8, 0x9c, 0x3b, 0x1d, 0x6f, 0x0e, 0x72};

bool vlr::Translate(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    const qint64 size = info.size();
    if (size < kHeaderLength)
        return false;
    if (size > kMaxFileBytes) {
        qCWarning(lcLyrics) << "lyric file of" << size << "bytes not read:" << path;
        return false;
    }
    // Read as a kept file is (logged there when it is not): only a regular file, within the bound.
    const QByteArray bytes = platform::KeptFile::readRegular(path, kMaxFileBytes);
    if (bytes.isEmpty())
        return false;
    const QString text = textOfFile(bytes);
    if (text.isNull())
        qCWarning(lcLyrics) << "lyric file not read:" << path;
    // A refused text still reaches the delegate, as null, and the result is still true; false is
    // left for a file whose bytes were not obtained.
    if (m_delegate)
        m_delegate->explaSongWord(text);
    return true;
}

QString vlr::textOfFile(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderLength || bytes.size() > kMaxFileBytes)
        return {};
    QByteArray body = bytes.mid(kHeaderLength);
    scramble(body);
    // An empty body is an empty text.
    const QByteArray plain = body.isEmpty() ? QByteArray("") : uncompressZippedData(body);
    // QByteArray("") is empty but not null, so a file of a header alone passes this check.
    if (plain.isNull()) {
        qCWarning(lcLyrics) << "lyric body does not inflate";
        return {};
    }
    const QString text = StrictUtf8::decode(plain);
    if (text.isNull()) {
        qCWarning(lcLyrics) << "lyric body is not UTF-8";
        return {};
    }
    const QString refusal = boundRefusal(text);
    if (!refusal.isEmpty()) {
        qCWarning(lcLyrics) << "lyric text refused:" << refusal;
        return {};
    }
    return text;
}

QString vlr::boundRefusal(QStringView text)
{
    if (text.size() > kMaxCharacters)
        return QStringLiteral("more than %1 characters").arg(kMaxCharacters);
    // Starts at 1 because the text before the first line end is a row too: "a\r\nb" counts 2, and
    // a closing "\r\n" adds an empty last row.
    qint64 rows = 1;
    qint64 words = 0;
    qint64 rowWords = 0;
    qsizetype rowStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            if (++rows > kMaxRows)
                return QStringLiteral("more than %1 rows").arg(kMaxRows);
            rowWords = 0;
            rowStart = i + 2;
            // Steps over the "\n" of the pair, so that the next character seen is the one at
            // rowStart.
            ++i;
            continue;
        }
        // The column is counted from 0, so a row of exactly 16384 characters passes and the next
        // character is refused. A lone "\r" or "\n" counts as a character of its row.
        if (i - rowStart >= kMaxRowCharacters)
            return QStringLiteral("a row of more than %1 characters").arg(kMaxRowCharacters);
        if (c == u'<') {
            if (++rowWords > kMaxRowWords)
                return QStringLiteral("a row of more than %1 words").arg(kMaxRowWords);
            if (++words > kMaxWords)
                return QStringLiteral("more than %1 words").arg(kMaxWords);
        }
    }
    return {};
}

void vlr::scramble(QByteArray& body)
{
    char* data = body.data();
    // XOR undoes itself, so the same call scrambles and unscrambles. The table repeats every 16
    // bytes: byte 16 uses entry 0 again.
    for (qsizetype i = 0; i < body.size(); ++i)
        data[i] = char(uchar(data[i]) ^ magic[i % 16]);
}

QByteArray vlr::uncompressZippedData(const QByteArray& data)
{
    if (data.isEmpty())
        return data;
    const qsizetype half = data.size() / 2;
    // One byte past the bound shows a text that passes it.
    const qsizetype room = qsizetype(kMaxTextBytes) + 1;
    // Starts at one and a half times the input and grows by half the input at a time: 1000 bytes
    // get 1500, then 2000, up to room.
    QByteArray out(qMin(data.size() + half, room), Qt::Uninitialized);
    z_stream stream = {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    // 47 is 15, the largest window, plus 32, which makes zlib tell a zlib header from a gzip one
    // by itself.
    if (inflateInit2(&stream, 47) != Z_OK)
        return {};
    bool done = false;
    for (;;) {
        if (qsizetype(stream.total_out) >= out.size()) {
            if (out.size() >= room) {
                qCWarning(lcLyrics) << "lyric text passes" << kMaxTextBytes << "bytes; not inflated further";
                break;
            }
            out.resize(qMin(out.size() + half, room));
        }
        // Worked out anew on each pass, since the resize above may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = uInt(out.size() - qsizetype(stream.total_out));
        const int status = inflate(&stream, Z_SYNC_FLUSH);
        if (status == Z_STREAM_END) {
            done = true;
            break;
        }
        // A truncated stream ends here: with no input left inflate() reports Z_BUF_ERROR, and done
        // stays false.
        if (status != Z_OK)
            break;
    }
    // Both ways out of the loop pass here, so zlib's state is freed after a failure too.
    const bool ended = inflateEnd(&stream) == Z_OK;
    // The size is checked again because a stream may end exactly on the one byte past the bound.
    if (!done || !ended || qsizetype(stream.total_out) > kMaxTextBytes)
        return {};
    out.truncate(qsizetype(stream.total_out));
    return out;
}

void vlr::explaSongWord(const QString& text)
{
    if (m_delegate)
        m_delegate->explaSongWord(text);
}

QByteArray vlr::Unicode2GBK(const QString& text)
{
    return CodePage::encode(text, CodePage::kGb18030).value_or(QByteArray());
}

QString vlr::GBKtoUTF8(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Each character stands for one raw byte and its high half is dropped: U+00C4 U+00E3 becomes
    // the bytes C4 E3, which decode to "你".
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xff));
    return CodePage::decode(bytes, CodePage::kGb18030).value_or(QString());
}
