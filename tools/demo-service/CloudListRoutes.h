#pragma once

class CloudListService;
class DemoRouter;

// The cloud list service on the demo host: POST of an envelope to "/cloudlist", which the
// configuration document names under "netfavorite".
class CloudListRoutes {
public:
    static constexpr const char* kPath = "/cloudlist";

    static void install(DemoRouter& router, CloudListService& service);
};
