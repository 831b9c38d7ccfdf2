#pragma once

class DemoCatalogue;
class DemoRouter;

// The catalogue as the library home, the singer tab and the radio tab browse it: a dozen song
// lists, six rankings, ten banners, the hot singers and the singer lists of the ten singer
// classes, and eighteen radio stations in three classes. Installed after the catalogue routes,
// whose smaller answers to the same commands it replaces; the first list, ranking and banner
// stay as those routes give them.
class HomeRoutes {
public:
    static void install(DemoRouter& router, const DemoCatalogue& catalogue);

    // The first station's id; the others follow it, one id apart.
    static constexpr int kFirstStation = 7;
};
