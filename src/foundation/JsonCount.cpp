#include "foundation/JsonCount.h"

#include <algorithm>
#include <vector>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether c ends a number or a literal (true, false, null).
bool endsScalar(char c) { return isBlank(c) || c == ',' || c == ']' || c == '}' || c == ':'; }

// Walks the text whose opening quote stands before `at` up to its closing quote; returns where
// the walk goes on and adds the text's UTF-16 units to `units`. An escape is one unit ("\uXXXX"
// names one unit, a surrogate pair two escapes); a UTF-8 sequence is one unit, a four-byte one
// two (a surrogate pair), and its continuation bytes none.
const char* walkText(const char* at, const char* end, qint64& units)
{
    while (at < end) {
        const auto c = static_cast<unsigned char>(*at++);
        if (c == '"')
            return at;
        if (c == '\\') {
            const qsizetype escaped = at < end && *at == 'u' ? 5 : 1;
            at += std::min(escaped, qsizetype(end - at));
            ++units;
        } else if (c < 0x80 || c >= 0xC0) {
            units += c >= 0xF0 ? 2 : 1;
        }
    }
    return end;
}

struct Walk {
    const char* at;
    const char* end;
    qint64 maxValues;
    qint64 maxCharacters;
    JsonCount count;
    // One entry per open container: whether it is an object.
    std::vector<bool> open;
    // Whether the next text in the open object is a member's name.
    bool nameNext = false;

    bool withinLimits() const { return count.values <= maxValues && count.characters <= maxCharacters; }
    // A value starts: every one but the document itself is an element or a member.
    void valueStarts()
    {
        if (!open.empty())
            ++count.values;
    }
    void step();
};

void Walk::step()
{
    const char c = *at++;
    switch (c) {
    case '"': {
        const bool name = nameNext;
        nameNext = false;
        if (!name)
            valueStarts();
        at = walkText(at, end, count.characters);
        break;
    }
    case '{':
    case '[':
        valueStarts();
        open.push_back(c == '{');
        nameNext = c == '{';
        break;
    case '}':
    case ']':
        if (!open.empty())
            open.pop_back();
        nameNext = false;
        break;
    case ',': nameNext = !open.empty() && open.back(); break;
    case ':': nameNext = false; break;
    default:
        if (isBlank(c))
            break;
        valueStarts();
        while (at < end && !endsScalar(*at) && *at != '"' && *at != '{' && *at != '[')
            ++at;
        break;
    }
}

} // namespace

JsonCount JsonCount::of(QByteArrayView document, qint64 maxValues, qint64 maxCharacters)
{
    Walk walk{document.data(), document.data() + document.size(), maxValues, maxCharacters, {}, {}};
    if (document.startsWith("\xEF\xBB\xBF"))
        walk.at += 3;
    while (walk.at < walk.end && walk.withinLimits())
        walk.step();
    return walk.count;
}
