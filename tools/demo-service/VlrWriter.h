#pragma once

#include <string>
#include <vector>

// Writes lyric files in the service's format: a 4-byte header, then the zlib (or gzip) stream of
// the UTF-8 text XORed with the format's 16-byte table. The demo service serves what it makes
// and the tests read it back with the application's reader.
class VlrWriter {
public:
    struct Word {
        int offsetMs = 0;   // from the row's start
        int durationMs = 0;
        std::string text;
    };
    struct Row {
        int startMs = 0;
        int durationMs = 0;
        std::vector<Word> words;
    };

    // The lyric text: five header lines, then one line per row, "[start,duration]" followed by
    // "<offset,duration,0>word" for each word; lines end with "\r\n".
    static std::string text(const std::vector<Row>& rows, const std::string& title = std::string());
    // The file for a text; empty when compression fails.
    static std::string pack(const std::string& text, bool gzip = false, const std::string& header = "vlr1");
    // XORs the bytes with the table, index 0 at the first byte.
    static void scramble(std::string& body);
};
