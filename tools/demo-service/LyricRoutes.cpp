/*
 * Both lyric commands share one handler, which gathers the request's parameters into a map, lets
 * DemoLyrics::answer decide, and copies the status, body and content type it gives into the
 * response.
 */
#include "LyricRoutes.h"

#include "DemoLyrics.h"
#include "DemoRouter.h"

void LyricRoutes::install(DemoRouter& router, const DemoCatalogue& catalogue)
{
    const DemoCatalogue* c = &catalogue;
    auto handler = [c](const httplib::Request& req, httplib::Response& res) {
        std::map<std::string, std::string> query;
        // emplace keeps the first value met for a repeated parameter.
        for (const auto& [key, value] : req.params)
            query.emplace(key, value);
        const DemoLyrics::Answer answer = DemoLyrics::answer(*c, query);
        res.status = answer.status;
        res.set_content(answer.body, answer.contentType);
    };
    router.handle(DemoLyrics::kPath, "200", handler);
    router.handle(DemoLyrics::kPath, "201", handler);
}
