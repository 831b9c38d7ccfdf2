/*
 * Tells a client where to fetch a song, given the song's hash and a key derived from it. Both
 * commands lead to the same reply, which builds its JSON by hand from the catalogue's record.
 */
#include "TrackerRoutes.h"

#include "DemoCatalogue.h"
#include "DemoRouter.h"
#include "DemoText.h"

#include <cstdio>

namespace {

constexpr const char* kRefused = "{\"status\":\"0\"}";

// Every song is an MP3 file, so the small-file command (3) and the MP3 command (4) get the same.
constexpr const char* kCommands[] = {"3", "4"};

} // namespace

void TrackerRoutes::install(DemoRouter& router, const DemoCatalogue& catalogue)
{
    for (const char* cmd : kCommands) {
        router.handle(DemoCatalogue::kTrackerPath, cmd,
                      [&catalogue](const httplib::Request& req, httplib::Response& res) {
                          res.set_content(reply(catalogue, req.get_param_value("hash"), req.get_param_value("key")),
                                          "application/json");
                      });
    }
}

std::string TrackerRoutes::reply(const DemoCatalogue& catalogue, const std::string& hash, const std::string& key)
{
    // The key must be the MD5, in hex, of the hash directly followed by the salt. A wrong key and
    // an unknown hash get the same refusal.
    if (hash.empty() || key != DemoText::md5Hex(hash + catalogue.trackerSalt()))
        return kRefused;
    const DemoSong* song = catalogue.songByHash(hash);
    if (!song)
        return kRefused;
    char length[32];
    // Written as a bare JSON number with three decimals, so 12.5 becomes 12.500.
    std::snprintf(length, sizeof length, "%.3f", song->timeLength);
    return std::string("{\"status\":1") + ",\"url\":" + DemoText::json(catalogue.songFileUrl(*song))
        + ",\"fileSize\":" + std::to_string(song->fileSize) + ",\"bitRate\":" + std::to_string(song->bitRate)
        + ",\"extName\":\"mp3\",\"timeLength\":" + length + ",\"isnew\":0}";
}
