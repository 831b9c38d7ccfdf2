#pragma once

#include <string>
#include <vector>

struct DemoSong;
namespace httplib {
struct Request;
}

class DemoCatalogue;
class DemoJson;
class DemoRouter;

// The online catalogue over the demo songs: library classes, albums, collections, recommended
// lists, a ranking, singers, search and suggestions, banners, a radio station, a music video
// with its tracker answer, the singer image list and the pictures they name (drawn on the fly).
// Everything is derived from the catalogue's songs, so every hash resolves at the song tracker.
class CatalogueRoutes {
public:
    // The id of the first singer; the others follow in the catalogue's order.
    static constexpr int kFirstSingerID = 1001;

    static void install(DemoRouter& router, const DemoCatalogue& catalogue);

    // The reply every list route wraps its data in: status 1, no error and the record count.
    static DemoJson answer(const DemoJson& data, int recordCount);

    // The hash of the demo's music video.
    static std::string mvHash();

    // One page ("page", "pagesize" of the request) of songs, as every song list route answers.
    static std::string songPageJson(const DemoCatalogue& catalogue, const std::vector<const DemoSong*>& songs,
                                    const httplib::Request& req);
};
