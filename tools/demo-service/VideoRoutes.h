#pragma once

class DemoCatalogue;
class DemoRouter;

// The demo music videos, "/videos/<name>.mp4", with byte ranges ("Range: bytes=a-b" gives 206).
class VideoRoutes {
public:
    static void install(DemoRouter& router, const DemoCatalogue& catalogue);
};
