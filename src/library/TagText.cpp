#include "library/TagText.h"

#include "foundation/CodePage.h"
#include "library/LibraryLog.h"

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/textidentificationframe.h>

#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

struct Field {
    TagLib::String text;
    bool eightBit = false;     // written as 8-bit bytes of no stated code page
    bool maybeGb18030 = false; // 8-bit bytes that are no European name
};

using Getter = TagLib::String (TagLib::Tag::*)() const;

// Whether the tag's value for the field came from an 8-bit frame. An MPEG file's tag reads
// ID3v2 first, then APE (always UTF-8), then ID3v1 (bytes of no stated code page).
bool fromEightBitFrame(TagLib::File& file, const char* frameId, Getter get)
{
    auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(&file);
    if (!mpeg)
        return false;
    if (mpeg->hasID3v2Tag()) {
        const TagLib::ID3v2::FrameList& frames = mpeg->ID3v2Tag()->frameListMap()[frameId];
        if (!frames.isEmpty()) {
            const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front());
            return text && text->textEncoding() == TagLib::String::Latin1;
        }
    }
    if (mpeg->hasAPETag() && !(mpeg->APETag()->*get)().isEmpty())
        return false;
    return mpeg->hasID3v1Tag() && !(mpeg->ID3v1Tag()->*get)().isEmpty();
}

QString text(const TagLib::String& s) { return s.isEmpty() ? QString() : QString::fromStdWString(s.toWString()); }

// The bytes an 8-bit frame held: TagLib read each byte as the Latin-1 character of that code.
QByteArray bytesOf(const TagLib::String& s)
{
    const std::string bytes = s.to8Bit(false);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

int confidenceOf(const UCharsetMatch** matches, int32_t count, std::initializer_list<const char*> names)
{
    int best = 0;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode status = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &status);
        const int confidence = ucsdet_getConfidence(matches[i], &status);
        if (U_FAILURE(status))
            continue;
        for (const char* wanted : names)
            if (qstrcmp(name, wanted) == 0)
                best = std::max(best, confidence);
    }
    return best;
}

// The Latin-1 letters À to ÿ, less the signs × and ÷.
bool isLatinLetter(uchar byte) { return byte >= 0xc0 && byte != 0xd7 && byte != 0xf7; }

// A two-byte GB 18030 character of GB 2312's area: row bytes A1 to F7, cell bytes A1 to FE.
bool isGb2312Pair(uchar lead, uchar trail) { return lead >= 0xa1 && lead <= 0xf7 && trail >= 0xa1 && trail <= 0xfe; }

// How many bytes the GB 18030 character at a lead byte spans (1 where it is no whole character).
qsizetype gb18030Length(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&bytes](qsizetype i) { return i < bytes.size() ? uchar(bytes.at(i)) : uchar(0); };
    const uchar second = byte(at + 1);
    if ((second >= 0x40 && second <= 0x7e) || (second >= 0x80 && second <= 0xfe))
        return 2;
    const bool fourBytes = second >= 0x30 && second <= 0x39 && byte(at + 2) >= 0x81 && byte(at + 2) <= 0xfe
        && byte(at + 3) >= 0x30 && byte(at + 3) <= 0x39;
    return fourBytes ? 4 : 1;
}

// Whether the bytes are a European name: every byte above ASCII is a Latin-1 letter, and read as
// GB 18030 at least one character falls outside the area of GB 2312, which holds the Chinese in
// common use. An accented letter is mostly followed by a plain one ("Niño", "Björk"), and read so
// the two make a rare character, or none. Chinese text of that area is made of pairs whose bytes
// are all above ASCII, so it never reads so; two accented neighbours alone ("Ñá") may pass for a
// common character, which is why one rare character is enough.
bool readsAsEuropeanName(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80 && !isLatinLetter(uchar(c)))
            return false;
    bool high = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = uchar(bytes.at(i));
        if (lead < 0x80) {
            ++i;
            continue;
        }
        high = true;
        const qsizetype length = gb18030Length(bytes, i);
        if (length != 2 || !isGb2312Pair(lead, uchar(bytes.at(i + 1))))
            return true;
        i += length;
    }
    return !high;
}

} // namespace

bool TagText::detectsGb18030(const QByteArray& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), ucsdet_close);
    if (U_FAILURE(status)) {
        qCWarning(lcLibrary) << "tags: the charset detector could not be opened:" << u_errorName(status)
                             << "; 8-bit names stay Latin-1";
        return false;
    }
    ucsdet_setText(detector.get(), bytes.constData(), int32_t(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status) || !matches)
        return false;
    // Ties stay Latin-1, as the frame says.
    return confidenceOf(matches, count, {"GB18030"}) >
        confidenceOf(matches, count, {"ISO-8859-1", "windows-1252"});
}

TagText::Fields TagText::read(TagLib::File& file, TagLib::Tag& tag)
{
    std::array<Field, 3> fields{{
        {tag.title(), fromEightBitFrame(file, "TIT2", &TagLib::Tag::title)},
        {tag.artist(), fromEightBitFrame(file, "TPE1", &TagLib::Tag::artist)},
        {tag.album(), fromEightBitFrame(file, "TALB", &TagLib::Tag::album)},
    }};
    // Each field is judged apart first: a European name stays Latin-1 whatever its neighbours
    // hold. The fields left may be Chinese, and the detector judges them together.
    QByteArray candidates;
    for (Field& f : fields) {
        if (!f.eightBit || f.text.isAscii() || readsAsEuropeanName(bytesOf(f.text)))
            continue;
        f.maybeGb18030 = true;
        candidates += bytesOf(f.text) + '\n';
    }
    const bool gb18030 = !candidates.isEmpty() && detectsGb18030(candidates);
    const auto value = [gb18030](const Field& f) {
        if (gb18030 && f.maybeGb18030) {
            if (const auto decoded = CodePage::decode(bytesOf(f.text), CodePage::kGb18030))
                return *decoded;
        }
        return text(f.text);
    };
    return {value(fields[0]), value(fields[1]), value(fields[2])};
}
