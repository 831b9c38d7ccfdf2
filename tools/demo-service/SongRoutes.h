#pragma once

class DemoCatalogue;
class DemoRouter;

// The song files, "/songs/<hash>.mp3", with byte ranges ("Range: bytes=a-b" gives 206).
class SongRoutes {
public:
    static void install(DemoRouter& router, const DemoCatalogue& catalogue);
};
