/*
 * Feeds each report request to one ReportSink and sends back whatever text the sink returns. The
 * same path table drives both the routes and the configuration entries, so a path added there is
 * served and announced together.
 */
#include "StatisticRoutes.h"

#include "DemoCatalogue.h"
#include "DemoRouter.h"
#include "ReportSink.h"

void StatisticRoutes::install(DemoRouter& router, ReportSink& sink)
{
    const auto take = [&sink](const httplib::Request& req, httplib::Response& res) {
        // The query is cut from the raw target, so the sink sees it still escaped: "/a?x=%20"
        // gives "x=%20", and no question mark gives an empty text.
        const std::size_t mark = req.target.find('?');
        const std::string query = mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
        res.set_content(sink.accept(req.method, req.path, query, req.body), "text/plain; charset=utf-8");
    };
    for (const std::string& path : ReportSink::paths())
        router.handle(path, "", take);
    for (const auto& entry : ReportSink::configuredPaths())
        router.handle(entry.second, "", take);
    router.handle(ReportSink::kListPath, "", [&sink](const httplib::Request&, httplib::Response& res) {
        res.set_content(sink.listJson(), "application/json; charset=utf-8");
    });
}

std::string StatisticRoutes::configEntries(const DemoCatalogue& catalogue)
{
    std::string doc;
    for (const auto& [key, path] : ReportSink::configuredPaths())
        doc += "  <" + key + ">" + catalogue.url(path) + "</" + key + ">\n";
    for (const auto& [key, value] : ReportSink::configuredValues())
        doc += "  <" + key + ">" + value + "</" + key + ">\n";
    return doc;
}
