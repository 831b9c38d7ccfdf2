/*
 * Answers a client's singer list request with either a short "nothing newer" status or the whole
 * list, depending on the version the client sends.
 */
#include "SingerLibraryRoutes.h"

#include "DemoCatalogue.h"
#include "DemoRouter.h"

#include <cstdlib>

void SingerLibraryRoutes::install(DemoRouter& router, const DemoCatalogue& catalogue)
{
    router.handle(DemoCatalogue::kSingerPath, "107", [&catalogue](const httplib::Request& req, httplib::Response& res) {
        res.set_content(reply(catalogue, req.get_param_value("libver")), "text/plain; charset=utf-8");
    });
}

std::string SingerLibraryRoutes::reply(const DemoCatalogue& catalogue, const std::string& libver)
{
    // atol turns an empty or non-numeric text into 0, which counts as a very old version; an equal
    // or higher one gets no list.
    if (std::atol(libver.c_str()) >= catalogue.singerLibraryVersion())
        return "{\"status\":0}";
    std::string text = std::to_string(catalogue.singerLibraryVersion()) + "\n";
    for (const std::string& name : catalogue.singerNames())
        text += name + "\n";
    return text;
}
