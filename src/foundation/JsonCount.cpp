#include "foundation/JsonCount.h"

#include <QVarLengthArray>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Outside texts every byte up to the space is passed over as blank: the reader takes only four of
// them there and refuses a document with any other, so its counts do not matter.
bool passedOver(char c) { return static_cast<unsigned char>(c) <= ' '; }

#if defined(__SSE2__)
// Sixteen bytes at a time: the walk passes over blanks and the bytes of a text as fast as memory
// is read, since a document padded as pretty-printers write it is mostly blanks, and one of long
// texts mostly text. Only whole blocks of sixteen before the end are loaded.
constexpr qsizetype kBlock = 16;

__m128i load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// One bit for each byte of the block that is one of the two.
unsigned bytesOf(__m128i block, char a, char b)
{
    return unsigned(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(a)), _mm_cmpeq_epi8(block, _mm_set1_epi8(b)))));
}

// The UTF-16 units of the bytes of a block the mask names: one for each byte that starts a UTF-8
// sequence, two for one that starts a four-byte sequence.
int unitsOf(__m128i block, unsigned mask)
{
    if ((unsigned(_mm_movemask_epi8(block)) & mask) == 0) // ASCII alone: one unit a byte
        return __builtin_popcount(mask);
    const __m128i continuation =
        _mm_cmpeq_epi8(_mm_and_si128(block, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80)));
    const __m128i fourByteLead = _mm_cmpeq_epi8(_mm_max_epu8(block, _mm_set1_epi8(char(0xF0))), block);
    const unsigned starts = ~unsigned(_mm_movemask_epi8(continuation)) & mask;
    return __builtin_popcount(starts) + __builtin_popcount(unsigned(_mm_movemask_epi8(fourByteLead)) & mask);
}
#endif

// Where the run of bytes passed over that starts at `at` ends.
const char* pastBlanks(const char* at, const char* end)
{
    if (at < end && !passedOver(*at)) // a lone blank, as after a member's name
        return at;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    for (; end - at >= kBlock; at += kBlock) {
        const __m128i block = load(at);
        // max(b, ' ') == ' ' exactly where b <= ' ' as an unsigned byte.
        const unsigned others =
            ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(block, space), space))) & 0xFFFF;
        if (others)
            return at + __builtin_ctz(others);
    }
#endif
    while (at < end && passedOver(*at))
        ++at;
    return at;
}

// Passes over the plain bytes of a text (neither a quote nor a backslash) that start at `at`,
// adding their UTF-16 units to `units`; returns where the first other byte, or the end, stands.
const char* pastPlainText(const char* at, const char* end, qint64& units)
{
#if defined(__SSE2__)
    for (; end - at >= kBlock; at += kBlock) {
        const __m128i block = load(at);
        const unsigned marks = bytesOf(block, '"', '\\');
        if (marks) {
            const int plain = __builtin_ctz(marks);
            units += plain == 0 ? 0 : unitsOf(block, (1u << plain) - 1);
            return at + plain;
        }
        units += unitsOf(block, 0xFFFF);
    }
#endif
    for (; at < end && *at != '"' && *at != '\\'; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (c < 0x80 || c >= 0xC0)
            units += c >= 0xF0 ? 2 : 1;
    }
    return at;
}

// Whether c ends a number or a literal (true, false, null), or starts what follows one.
constexpr bool endsScalar(char c)
{
    return isBlank(c) || c == ',' || c == ']' || c == '}' || c == ':' || c == '"' || c == '{' || c == '[';
}

// endsScalar() of every byte, looked up at each byte of a scalar.
struct ScalarEnds {
    bool of[256] = {};
    constexpr ScalarEnds()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = endsScalar(char(c));
    }
};
constexpr ScalarEnds kScalarEnds;

// Walks the text whose opening quote stands before `at` up to its closing quote; returns where
// the walk goes on and adds the text's UTF-16 units to `units`. An escape is one unit ("\uXXXX"
// names one unit, a surrogate pair two escapes); a UTF-8 sequence is one unit, a four-byte one
// two (a surrogate pair), and its continuation bytes none.
const char* walkText(const char* at, const char* end, qint64& units)
{
    while (at < end) {
        at = pastPlainText(at, end, units);
        if (at == end)
            break;
        if (*at++ == '"')
            return at;
        const qsizetype escaped = at < end && *at == 'u' ? 5 : 1;
        at += std::min(escaped, qsizetype(end - at));
        ++units;
    }
    return end;
}

// Counts the document from `at`, stopping as soon as a count passes its limit. The counts and
// the walk's place are locals the compiler keeps in registers, and the open containers are held
// inline up to a depth no answer reaches: a short answer costs no allocation.
JsonCount walk(const char* at, const char* const end, qint64 maxValues, qint64 maxCharacters)
{
    qint64 values = 0;
    qint64 characters = 0;
    // One entry per open container: whether it is an object.
    QVarLengthArray<bool, 64> open;
    // Whether the next text in the open object is a member's name.
    bool nameNext = false;
    // A value starts: every one but the document itself is an element or a member.
    const auto valueStarts = [&] { values += open.isEmpty() ? 0 : 1; };
    while (at < end && values <= maxValues && characters <= maxCharacters) {
        const char c = *at++;
        switch (c) {
        case '"':
            if (!nameNext)
                valueStarts();
            nameNext = false;
            at = walkText(at, end, characters);
            break;
        case '{':
        case '[':
            valueStarts();
            open.append(c == '{');
            nameNext = c == '{';
            break;
        case '}':
        case ']':
            if (!open.isEmpty())
                open.removeLast();
            nameNext = false;
            break;
        case ',': nameNext = !open.isEmpty() && open.last(); break;
        case ':': nameNext = false; break;
        default:
            if (passedOver(c)) {
                at = pastBlanks(at, end);
                break;
            }
            valueStarts();
            while (at < end && !kScalarEnds.of[static_cast<unsigned char>(*at)])
                ++at;
            break;
        }
    }
    return {values, characters};
}

} // namespace

JsonCount JsonCount::of(QByteArrayView document, qint64 maxValues, qint64 maxCharacters)
{
    const qsizetype mark = document.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return walk(document.data() + mark, document.data() + document.size(), maxValues, maxCharacters);
}
