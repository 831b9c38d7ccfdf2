#pragma once

#include <string>

class DemoCatalogue;
class DemoRouter;

// The singer name library ("cmd=107"): the list version on the first line, then one singer
// per line; a client that already holds this version is told there is nothing newer.
class SingerLibraryRoutes {
public:
    static void install(DemoRouter& router, const DemoCatalogue& catalogue);

    // The reply to a client holding the list version libver (any text, as the client sent it).
    static std::string reply(const DemoCatalogue& catalogue, const std::string& libver);
};
