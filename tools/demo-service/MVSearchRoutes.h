#pragma once

class DemoCatalogue;
class DemoRouter;

// The keyword search of music videos ("/api/v3/search/mv"): the demo's video when the keyword
// is part of its singer or title (any letter case), nothing otherwise.
class MVSearchRoutes {
public:
    static void install(DemoRouter& router, const DemoCatalogue& catalogue);
};
