/*
 * Makes lyrics for the demo songs out of their own notes, one syllable a note, and answers the
 * lyric commands. answer() finds the song, by hash or keyword for "200" and by id for "201" with a
 * "kid", and has VlrWriter turn its rows into text and pack them. "201" without a "kid" lists
 * matching songs as JSON, and the ids in that list are the ones a "kid" request is looked up by.
 * Ids are positions in the catalogue, so they hold only while the order of its songs stays.
 */
#include "DemoLyrics.h"

#include "DemoJson.h"
#include "DemoText.h"

#include <algorithm>

namespace {

std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string displayTitle(const DemoSong& song) { return song.singer + " - " + song.title; }

// Phrases of this many notes make one row (the motifs are 8, 12 and 14 notes long).
size_t phraseLength(const DemoSong& song)
{
    // The longest fitting length wins: 42 notes give rows of 7, 60 notes rows of 6 and 32 notes
    // rows of 4.
    for (size_t n : {7, 6, 4})
        if (song.notes.size() % n == 0)
            return n;
    return 4;
}

const char* syllable(int note)
{
    static const char* names[12] = {"do ", "di ",  "re ", "ri ", "mi ", "fa ",
                                    "fi ", "sol ", "si ", "la ", "li ", "ti "};
    // The double remainder keeps the index within 0 to 11 even for a negative note; 69 gives 9,
    // "la ".
    return names[((note % 12) + 12) % 12];
}

std::string value(const std::map<std::string, std::string>& query, const std::string& key)
{
    const auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
}

} // namespace

std::vector<VlrWriter::Row> DemoLyrics::rows(const DemoSong& song)
{
    // Rounded to whole milliseconds once, so row starts and word offsets are multiples of the same
    // number and cannot drift apart.
    const int noteMs = int(song.noteSeconds * 1000 + 0.5);
    const size_t phrase = phraseLength(song);
    std::vector<VlrWriter::Row> rows;
    for (size_t i = 0; i < song.notes.size(); ++i) {
        if (i % phrase == 0) {
            VlrWriter::Row row;
            row.startMs = int(i) * noteMs;
            // The last row may hold fewer notes than a phrase, so its length counts only those
            // left.
            row.durationMs = int(std::min(phrase, song.notes.size() - i)) * noteMs;
            rows.push_back(row);
        }
        VlrWriter::Row& row = rows.back();
        // Word times count from the start of their row: with 400 ms notes in rows of 6, note 7 is
        // in the row starting at 2400 ms, at offset 400.
        row.words.push_back({int(i % phrase) * noteMs, noteMs, syllable(song.notes[i])});
    }
    return rows;
}

std::string DemoLyrics::file(const DemoSong& song) { return VlrWriter::pack(VlrWriter::text(rows(song), song.title)); }

std::vector<VlrWriter::Row> DemoLyrics::wordyRows(std::size_t rows, std::size_t words, std::size_t letters)
{
    const std::string text = letters ? std::string(letters, 'a') : std::string("la");
    std::vector<VlrWriter::Row> result(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        VlrWriter::Row& row = result[r];
        // Each word lasts 1 ms, so rows follow without a gap: with 100 words, row 2 starts at 200
        // ms.
        row.startMs = int(r * words);
        row.durationMs = int(words);
        row.words.reserve(words);
        for (std::size_t w = 0; w < words; ++w)
            row.words.push_back({int(w), 1, text});
    }
    return result;
}

std::vector<VlrWriter::Row> DemoLyrics::longWordRow(std::size_t characters)
{
    VlrWriter::Row row;
    row.durationMs = 1000;
    row.words.push_back({0, 1000, std::string(characters, 'a')});
    return {row};
}

int DemoLyrics::lyricId(const DemoCatalogue& catalogue, const DemoSong& song)
{
    const auto& songs = catalogue.songs();
    // Compares addresses, so the song must be the catalogue's own element; a copy gives 0, which
    // is no valid id.
    for (size_t i = 0; i < songs.size(); ++i)
        if (&songs[i] == &song)
            return int(i) + 1;
    return 0;
}

const DemoSong* DemoLyrics::songByLyricId(const DemoCatalogue& catalogue, int id)
{
    const auto& songs = catalogue.songs();
    // The id is tested against 1 before the cast, as a negative one would turn into a huge index.
    return id >= 1 && size_t(id) <= songs.size() ? &songs[size_t(id) - 1] : nullptr;
}

const DemoSong* DemoLyrics::songForAuto(const DemoCatalogue& catalogue, const std::string& keyword,
                                        const std::string& hash)
{
    // An unknown hash is not the end: the keyword is tried next, and must equal the title or
    // "singer - title" apart from case and outer spaces.
    if (!hash.empty())
        if (const DemoSong* song = catalogue.songByHash(hash))
            return song;
    const std::string wanted = DemoText::lower(trim(keyword));
    for (const DemoSong& song : catalogue.songs())
        if (!wanted.empty() && (wanted == DemoText::lower(displayTitle(song)) || wanted == DemoText::lower(song.title)))
            return &song;
    return nullptr;
}

std::string DemoLyrics::searchReply(const DemoCatalogue& catalogue, const std::string& keyword)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t dash = keyword.find('-', from);
        // "Demo Trio - Demo Tone 1" gives "demo trio" and "demo tone 1". One part found in the
        // displayed title is enough, so this keyword matches both Demo Tone 3 and Demo Tone 1.
        const std::string part =
            DemoText::lower(trim(keyword.substr(from, dash == std::string::npos ? dash : dash - from)));
        if (!part.empty())
            parts.push_back(part);
        if (dash == std::string::npos)
            break;
        from = dash + 1;
    }
    DemoJson data = DemoJson::array();
    int count = 0;
    int first = 0;
    for (const DemoSong& song : catalogue.songs()) {
        const std::string title = DemoText::lower(displayTitle(song));
        if (parts.empty() || std::none_of(parts.begin(), parts.end(), [&](const std::string& p) {
                return title.find(p) != std::string::npos;
            }))
            continue;
        const int id = lyricId(catalogue, song);
        // Ids start at 1, so 0 means no match yet; the first match becomes the "default".
        first = first ? first : id;
        ++count;
        data.push(DemoJson::object()
                      .add("kid", id)
                      .add("singer", song.singer)
                      .add("song", song.title)
                      .add("timelength", int(song.notes.size() * song.noteSeconds * 1000 + 0.5))
                      .add("grade", 100 - count));
    }
    return DemoJson::object().add("status", 1).add("recordcount", count).add("default", first).add("data", data).str();
}

DemoLyrics::Answer DemoLyrics::answer(const DemoCatalogue& catalogue, const std::map<std::string, std::string>& query)
{
    Answer answer;
    const std::string cmd = value(query, "cmd");
    const auto lyricOf = [&catalogue](const DemoSong& song) {
        // The word count is tested first because the letter count also sets the length of those
        // words; alone, it selects the single long word.
        if (catalogue.lyricWords())
            return VlrWriter::pack(VlrWriter::text(
                wordyRows(catalogue.lyricRows(), catalogue.lyricWords(), catalogue.lyricWordCharacters()), song.title));
        if (catalogue.lyricWordCharacters())
            return VlrWriter::pack(VlrWriter::text(longWordRow(catalogue.lyricWordCharacters()), song.title));
        return file(song);
    };
    if (cmd == "200") {
        if (const DemoSong* song = songForAuto(catalogue, value(query, "keyword"), value(query, "hash")))
            answer.body = lyricOf(*song);
    } else if (cmd == "201" && query.count("kid")) {
        // Text that is no number reads as 0, which finds no song and leaves the body unset.
        if (const DemoSong* song = songByLyricId(catalogue, std::atoi(value(query, "kid").c_str())))
            answer.body = lyricOf(*song);
    } else if (cmd == "201") {
        answer.body = searchReply(catalogue, value(query, "keyword"));
        answer.contentType = "application/json; charset=utf-8";
    } else {
        answer.status = 404;
    }
    return answer;
}
