/*
 * Connects the rights object to two routes and derives its data and its configuration entry from
 * the catalogue. Request bodies are handed over as raw bytes and the answers sent back unchanged.
 */
#include "RightsRoutes.h"

#include "DemoCatalogue.h"
#include "DemoRights.h"
#include "DemoRouter.h"

// The handlers keep a reference to rights, so it must outlive the router's use of them; a
// temporary from catalogueRights has to be stored first.
void RightsRoutes::install(DemoRouter& router, const DemoRights& rights)
{
    router.handle(kRightsPath, "", [&rights](const httplib::Request& req, httplib::Response& res) {
        const QByteArray reply = rights.answer(QByteArray(req.body.data(), qsizetype(req.body.size())));
        res.set_content(reply.toStdString(), "application/octet-stream");
    });
    router.handle(kHashInfoPath, "", [&rights](const httplib::Request& req, httplib::Response& res) {
        const QByteArray reply = rights.hashInfo(QByteArray(req.body.data(), qsizetype(req.body.size())));
        // An empty answer is reported as status 400 with no body.
        if (reply.isEmpty()) {
            res.status = 400;
            return;
        }
        res.set_content(reply.toStdString(), "application/json");
    });
}

std::string RightsRoutes::configEntries(const DemoCatalogue& catalogue)
{
    // The client reads host:port entries and puts "http://" before one.
    std::string server = catalogue.url(kRightsPath);
    const std::string scheme = "http://";
    // An address without this prefix is left as it is.
    if (server.compare(0, scheme.size(), scheme) == 0)
        server = server.substr(scheme.size());
    return "  <privilegeserver>" + server + "</privilegeserver>\n";
}

DemoRights RightsRoutes::catalogueRights(const DemoCatalogue& catalogue)
{
    std::map<std::string, bool> hashes;
    bool charged = false;
    for (const DemoSong& song : catalogue.songs()) {
        // The flag flips with each song, starting at false: songs 1 and 3 are free, 2 and 4
        // charged. If a hash occurs twice, the later song decides.
        hashes[song.hash] = charged;
        charged = !charged;
    }
    return DemoRights(hashes);
}
