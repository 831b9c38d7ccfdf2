/*
 * Converts between QString and code-page bytes, refusing whatever does not convert. UTF-16 and
 * UTF-8 are handled with Qt and StrictUtf8, while GB 18030 goes through iconv with UTF-8 as the
 * intermediate form. Each iconv conversion opens and closes its own descriptor, so calls share no
 * state.
 */
#include "foundation/CodePage.h"

#include "foundation/StrictUtf8.h"

#include <QtEndian>

#include <cerrno>
#include <iconv.h>

namespace {

// Runs one whole conversion through iconv; nullopt on any byte that does not convert or on a
// sequence cut short at the end of the input.
std::optional<QByteArray> iconvConvert(const QByteArray& in, const char* from, const char* to)
{
    // iconv_open takes the target first, the reverse of this function's parameter order.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;

    QByteArray out;
    // A first guess that the loop can enlarge; the 16 keeps room for very short input. Twenty
    // bytes of GB 18030 get 56 bytes of output.
    out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1))
            continue;
        // E2BIG only means that the output is full: iconv has already advanced the pointers past
        // what it converted, so the loop resumes from there. Other errors mean invalid or cut-off
        // input.
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        // resize may move the buffer, so the write position is kept as an offset and outPtr is
        // rebuilt from it.
        const qsizetype used = outPtr - out.data();
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = size_t(out.size() - used);
    }
    // Flush any shift state (none for the code pages used here, but cheap and correct).
    if (ok && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
        ok = false;
    const qsizetype produced = outPtr - out.data();
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.truncate(produced);
    return out;
}

QByteArray utf16LeBytes(const QString& text)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.constData(), text.size(), out.data());
    return out;
}

std::optional<QString> decodeUtf16(const QByteArray& bytes)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    qsizetype start = 0;
    bool bigEndian = false;
    if (bytes.size() >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
        bigEndian = p[0] == 0xFE;
        start = 2;
    }
    // Starts empty but not null, so that no bytes, or a byte-order mark alone, give an empty text.
    QString text(QStringLiteral(""));
    text.reserve((bytes.size() - start) / 2);
    for (qsizetype i = start; i < bytes.size(); i += 2)
        text.append(QChar(bigEndian ? char16_t(p[i] << 8 | p[i + 1]) : char16_t(p[i + 1] << 8 | p[i])));
    // Units were copied one by one above, so surrogate pairing is checked on the finished text.
    if (!QStringView(text).isValidUtf16())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QString text = StrictUtf8::decode(bytes);
    // Null is the decoder's sign of failure; an empty text that is not null passes.
    if (text.isNull())
        return std::nullopt;
    return text;
}

} // namespace

bool CodePage::isSupported(quint32 cfEncoding)
{
    return cfEncoding == kUtf16 || cfEncoding == kGb18030 || cfEncoding == kUtf8;
}

std::optional<QByteArray> CodePage::encode(const QString& text, quint32 cfEncoding)
{
    // Surrogates are checked before toUtf8, which would replace a lone one without reporting it.
    if (!isSupported(cfEncoding) || !QStringView(text).isValidUtf16())
        return std::nullopt;
    switch (cfEncoding) {
    case kUtf16: return utf16LeBytes(text);
    case kUtf8: return text.toUtf8();
    // Only kGb18030 reaches this branch, as isSupported has turned away unknown numbers.
    default: return iconvConvert(text.toUtf8(), "UTF-8", "GB18030");
    }
}

std::optional<QString> CodePage::decode(const QByteArray& bytes, quint32 cfEncoding)
{
    switch (cfEncoding) {
    case kUtf16: return decodeUtf16(bytes);
    case kUtf8: return decodeUtf8(bytes);
    case kGb18030: {
        const auto utf8 = iconvConvert(bytes, "GB18030", "UTF-8");
        return utf8 ? decodeUtf8(*utf8) : std::nullopt;
    }
    default: return std::nullopt;
    }
}
