#pragma once

#include <string>

class DemoCatalogue;
class DemoRouter;

// The keyword search of music videos ("/api/v3/search/mv"): the demo's video when the keyword
// is part of its singer or title (any letter case), nothing otherwise.
class MVSearchRoutes {
public:
    static void install(DemoRouter& router, const DemoCatalogue& catalogue);
    // Whether the search lists the demo's video for the keyword; the song searches count the
    // videos they report by this rule too, so the two answers agree.
    static bool listsTheVideo(const DemoCatalogue& catalogue, const std::string& keyword);
};
