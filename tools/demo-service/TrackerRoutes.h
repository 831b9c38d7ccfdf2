#pragma once

#include <string>

class DemoCatalogue;
class DemoRouter;

// The song tracker: "cmd=3" and "cmd=4" look a song file up by its hash and answer its address
// on the demo host with its size, bit rate, extension and length. A lookup must be signed: "key"
// is the MD5 of the hash followed by the tracker's salt; unsigned lookups and unknown hashes are
// refused with the status "0".
class TrackerRoutes {
public:
    static void install(DemoRouter& router, const DemoCatalogue& catalogue);

    static std::string reply(const DemoCatalogue& catalogue, const std::string& hash, const std::string& key);
};
