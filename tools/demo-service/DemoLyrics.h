#pragma once

#include "DemoCatalogue.h"
#include "VlrWriter.h"

#include <map>
#include <string>

// The lyrics of the demo songs: every note of a song is one sung word (its solfège name), one
// row per phrase of the song's motif, timed exactly as the generated tones play. The demo service
// answers the lyric service's requests with these and the tests script the fake service with the
// same answers.
class DemoLyrics {
public:
    static constexpr const char* kPath = "/lyric/i/";

    static std::vector<VlrWriter::Row> rows(const DemoSong& song);
    // The lyric file of a song, in the service's format.
    static std::string file(const DemoSong& song);
    // `rows` rows of `words` words each, sung one after another (a word a millisecond), each word
    // "la" or `letters` letters: the shape a probe's service serves in place of every lyric
    // (MUBIX_DEMO_LYRIC_ROWS rows of MUBIX_DEMO_LYRIC_WORDS), the tests the same, smaller.
    static std::vector<VlrWriter::Row> wordyRows(std::size_t rows, std::size_t words, std::size_t letters = 0);
    // One row of one word of `characters` letters: the shape a probe's service serves in place of
    // every lyric (MUBIX_DEMO_LYRIC_WORD_CHARACTERS), the tests the same, smaller.
    static std::vector<VlrWriter::Row> longWordRow(std::size_t characters);
    // The id of a song's lyric in search replies and downloads (1 for the first song); 0 none.
    static int lyricId(const DemoCatalogue& catalogue, const DemoSong& song);
    static const DemoSong* songByLyricId(const DemoCatalogue& catalogue, int id);
    // The song the automatic request names: by file hash, else by its display title
    // "singer - title" or its title alone; nullptr when none matches.
    static const DemoSong* songForAuto(const DemoCatalogue& catalogue, const std::string& keyword,
                                       const std::string& hash);
    // The JSON reply of a lyric search: every song whose display title holds a part of the
    // keyword between "-", compared without case.
    static std::string searchReply(const DemoCatalogue& catalogue, const std::string& keyword);

    // The answer to one request of the lyric service, by its query values: cmd 200 (automatic),
    // cmd 201 with "kid" (download) or with "keyword" (search). Body and content type; an empty
    // body means "no lyric".
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
    };
    static Answer answer(const DemoCatalogue& catalogue, const std::map<std::string, std::string>& query);
};
