/*
 * Answers a music video search with a JSON list of at most one entry, built from the catalogue's
 * first song once listsTheVideo has matched the keyword against it.
 */
#include "MVSearchRoutes.h"

#include "CatalogueRoutes.h"
#include "DemoCatalogue.h"
#include "DemoJson.h"
#include "DemoRouter.h"
#include "DemoText.h"

bool MVSearchRoutes::listsTheVideo(const DemoCatalogue& catalogue, const std::string& keyword)
{
    // An empty keyword is turned away here because find reports an empty text at position 0, which
    // would match any song. The check for songs also guards front() here and in the handler, which
    // calls it only after a match.
    if (catalogue.songs().empty() || keyword.empty())
        return false;
    const DemoSong& first = catalogue.songs().front();
    const std::string part = DemoText::lower(keyword);
    return DemoText::lower(first.singer).find(part) != std::string::npos
        || DemoText::lower(first.title).find(part) != std::string::npos;
}

void MVSearchRoutes::install(DemoRouter& router, const DemoCatalogue& catalogue)
{
    router.handle("/api/v3/search/mv", "", [&catalogue](const httplib::Request& req, httplib::Response& res) {
        DemoJson info = DemoJson::array();
        if (listsTheVideo(catalogue, req.get_param_value("keyword"))) {
            const DemoSong& first = catalogue.songs().front();
            info.push(DemoJson::object()
                          .add("filename", first.singer + " - " + first.title)
                          .add("singername", first.singer)
                          .add("hash", CatalogueRoutes::mvHash())
                          .add("imgurl", catalogue.url("/demo-img/mv.bmp"))
                          .add("track", 1)
                          .add("type", 1));
        }
        // An array with nothing pushed serialises as "[]", so total stays in step with the list.
        const int total = info.str() == "[]" ? 0 : 1;
        DemoJson body = DemoJson::object();
        body.add("status", 1).add("error", "").add("data", DemoJson::object().add("total", total).add("info", info));
        res.set_content(body.str(), "application/json; charset=utf-8");
    });
}
