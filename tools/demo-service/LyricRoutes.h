#pragma once

class DemoCatalogue;
class DemoRouter;

// The lyric service: the automatic lyric of a song (cmd 200), lyric search and download by id
// (cmd 201), all on DemoLyrics::kPath.
class LyricRoutes {
public:
    static void install(DemoRouter& router, const DemoCatalogue& catalogue);
};
