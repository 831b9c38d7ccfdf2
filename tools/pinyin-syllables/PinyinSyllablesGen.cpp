// Writes the pinyin syllable table (src/library/POAPinyinTable.cpp) to standard output: every
// syllable with the GBK characters read with it.
//
// Readings come from the Unicode Han database file Unihan_Readings.txt.bz2 (its path is the only
// argument; Debian's unicode-data copy by default), from three fields:
//  - kMandarin: its first value only, the reading preferred for simplified Chinese; a second
//    value is the one preferred in Taiwan, which a table of a mainland character set leaves out;
//  - kHanyuPinyin and kXHC1983: every reading of every entry ("locator:reading,reading").
// A reading loses its tone marks, ü becomes v and the first letter is upper-cased ("lǜ" gives
// "Lv"); a letter that pinyin does not use stops the tool. The characters are every two-byte
// code of GBK (leads 0x81 to 0xFE, trails 0x40 to 0xFE but 0x7F) that the C library's iconv
// decodes; those with a Mandarin reading go in the table. Syllables are sorted by byte, the
// characters of a syllable by code point.

#include <bzlib.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kDefaultReadingsPath = "/usr/share/unicode/Unihan_Readings.txt.bz2";
constexpr int kFirstLead = 0x81;
constexpr int kLastLead = 0xFE;
constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFE;
constexpr int kUnusedTrail = 0x7F;
constexpr char32_t kFirstUnified = 0x4E00;
constexpr char32_t kLastUnified = 0x9FA5;

using Table = std::map<std::string, std::set<char32_t>>;

std::optional<std::string> readBzip2(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return std::nullopt;
    int error = BZ_OK;
    BZFILE* stream = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
    std::string text;
    std::vector<char> buffer(1 << 16);
    while (error == BZ_OK) {
        const int count = BZ2_bzRead(&error, stream, buffer.data(), static_cast<int>(buffer.size()));
        if (error == BZ_OK || error == BZ_STREAM_END)
            text.append(buffer.data(), static_cast<size_t>(count));
    }
    const bool complete = error == BZ_STREAM_END;
    BZ2_bzReadClose(&error, stream);
    std::fclose(file);
    return complete ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::u32string decodeUtf8(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += c;
        i += 1 + extra;
    }
    return out;
}

std::string encodeUtf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The ASCII letter a toned pinyin letter is written with in the table, or 0 for any other letter.
char plainLetter(char32_t c)
{
    static const std::map<char32_t, char> letters = {
        {U'ā', 'a'}, {U'á', 'a'}, {U'ǎ', 'a'}, {U'à', 'a'}, {U'ē', 'e'}, {U'é', 'e'}, {U'ě', 'e'}, {U'è', 'e'},
        {U'ê', 'e'}, {U'ế', 'e'}, {U'ề', 'e'}, {U'ī', 'i'}, {U'í', 'i'}, {U'ǐ', 'i'}, {U'ì', 'i'}, {U'ō', 'o'},
        {U'ó', 'o'}, {U'ǒ', 'o'}, {U'ò', 'o'}, {U'ū', 'u'}, {U'ú', 'u'}, {U'ǔ', 'u'}, {U'ù', 'u'}, {U'ü', 'v'},
        {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'}, {U'ǜ', 'v'}, {U'ḿ', 'm'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'},
    };
    if (c >= U'a' && c <= U'z')
        return static_cast<char>(c);
    const auto found = letters.find(c);
    return found == letters.end() ? 0 : found->second;
}

// Combining grave, acute, macron and caron: tones written apart from their letter ("m̀").
bool isCombiningTone(char32_t c) { return c == 0x0300 || c == 0x0301 || c == 0x0304 || c == 0x030C; }

// "lǜ" -> "Lv"; empty when the reading holds a letter pinyin does not use.
std::string tablePinyin(const std::string& reading)
{
    std::string out;
    for (const char32_t c : decodeUtf8(reading)) {
        if (isCombiningTone(c))
            continue;
        const char letter = plainLetter(c);
        if (!letter)
            return {};
        out += out.empty() ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
    return out;
}

// The readings one field gives, or none when the field is not one the table is made from.
std::vector<std::string> fieldReadings(const std::string& field, const std::string& value)
{
    const std::vector<std::string> entries = split(value, ' ');
    if (field == "kMandarin")
        return {entries.front()};
    if (field != "kHanyuPinyin" && field != "kXHC1983")
        return {};
    std::vector<std::string> readings;
    for (const std::string& entry : entries) {
        for (const std::string& reading : split(entry.substr(entry.find(':') + 1), ','))
            readings.push_back(reading);
    }
    return readings;
}

std::optional<std::set<char32_t>> gbkCharacters()
{
    iconv_t converter = iconv_open("UTF-32LE", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::set<char32_t> characters;
    for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            if (trail == kUnusedTrail)
                continue;
            char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char unit[4] = {};
            char* in = code;
            char* out = reinterpret_cast<char*>(unit);
            size_t inLeft = sizeof code;
            size_t outLeft = sizeof unit;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || outLeft)
                continue;
            characters.insert(
                static_cast<char32_t>(unit[0] | unit[1] << 8 | unit[2] << 16 | static_cast<uint32_t>(unit[3]) << 24));
        }
    }
    iconv_close(converter);
    return characters;
}

// Fills the table from the readings file; false (after saying why) on a reading it cannot spell.
bool addReadings(const std::string& text, const std::set<char32_t>& characters, Table& table)
{
    for (const std::string& line : split(text, '\n')) {
        if (line.rfind("U+", 0) != 0)
            continue;
        const std::vector<std::string> columns = split(line, '\t');
        if (columns.size() != 3)
            continue;
        const auto c = static_cast<char32_t>(std::stoul(columns[0].substr(2), nullptr, 16));
        if (!characters.count(c))
            continue;
        for (const std::string& reading : fieldReadings(columns[1], columns[2])) {
            const std::string syllable = tablePinyin(reading);
            if (syllable.empty()) {
                std::fprintf(stderr, "cannot spell %s reading \"%s\" of U+%04X\n", columns[1].c_str(), reading.c_str(),
                             static_cast<unsigned>(c));
                return false;
            }
            table[syllable].insert(c);
        }
    }
    return true;
}

// Ideographs that no reading covers stay out of the table (converted text drops them); with
// Unihan 15 they are ten compound unit signs read with two syllables. They are named on standard
// error so that a change in the readings shows at the next generation.
void reportUnreadIdeographs(const std::set<char32_t>& characters, const Table& table)
{
    std::set<char32_t> unread;
    for (const char32_t c : characters) {
        if (c >= kFirstUnified && c <= kLastUnified)
            unread.insert(c);
    }
    for (const auto& entry : table) {
        for (const char32_t c : entry.second)
            unread.erase(c);
    }
    for (const char32_t c : unread)
        std::fprintf(stderr, "left out, no reading: U+%04X\n", static_cast<unsigned>(c));
}

void printTable(const Table& table)
{
    std::printf("// Pinyin syllables with the characters read with them, in alphabetical order of the\n"
                "// syllables; made from the Unicode Han database readings (kMandarin, kHanyuPinyin,\n"
                "// kXHC1983) of the characters of GBK.\n"
                "#include \"library/POAPinyin.h\"\n"
                "\n"
                "const std::vector<POAPinyin::Row>& POAPinyin::pinyinTable()\n"
                "{\n"
                "    static const std::vector<Row> table = {\n");
    for (const auto& [syllable, characters] : table) {
        std::string utf8;
        for (const char32_t c : characters)
            utf8 += encodeUtf8(c);
        std::printf("        {u\"%s\", u\"%s\"},\n", syllable.c_str(), utf8.c_str());
    }
    std::printf("    };\n"
                "    return table;\n"
                "}\n");
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : kDefaultReadingsPath;
    const std::optional<std::string> readings = readBzip2(path);
    if (!readings) {
        std::fprintf(stderr, "cannot read %s (apt-get install unicode-data)\n", path);
        return 1;
    }
    const std::optional<std::set<char32_t>> characters = gbkCharacters();
    if (!characters) {
        std::fprintf(stderr, "iconv knows no GBK\n");
        return 1;
    }
    Table table;
    if (!addReadings(*readings, *characters, table))
        return 1;
    reportUnreadIdeographs(*characters, table);
    printTable(table);
    return 0;
}
