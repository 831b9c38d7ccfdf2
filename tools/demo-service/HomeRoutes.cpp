/*
 * Answers the browsing requests for song lists, rankings, banners, singers and radio stations with
 * JSON put together from small name tables and the catalogue. An id is a first id plus a position
 * in a table, so one request can list the ids and a later one can turn an id back into its name or
 * songs. Apart from the stations, the handlers hold a reference to the catalogue and read it at
 * each request, so it must outlive the router's serving. The exception is the probe answer for
 * list songs, which is fixed when the routes are installed.
 */
#include "HomeRoutes.h"

#include "CatalogueRoutes.h"
#include "DemoCatalogue.h"
#include "DemoJson.h"
#include "DemoRouter.h"
#include "ProbeLists.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Request = httplib::Request;
using Response = httplib::Response;
using Songs = std::vector<const DemoSong*>;

// The twelve list names give ids 501 to 512, the six ranking names 31 to 36.
constexpr int kFirstList = 501;
constexpr int kFirstRanking = 31;

// Position decides the id, and the first two entries also have contents of their own in listSongs,
// so new names belong at the end.
const char* const kListNames[] = {"Afternoon",    "First singer", "Morning Walk", "Rainy Window",
                                  "Long Drive",   "Quiet Study",  "Late Night",   "Sunday Tea",
                                  "Garden Party", "City Lights",  "Slow Tide",    "Old Friends"};
const char* const kRankingNames[] = {"New", "Long", "Hot 20", "Rising", "Classics", "Weekly"};
// Each class takes six stations in table order, so the eighteen stations fill exactly these three;
// a nineteenth would need a fourth class here.
const char* const kRadioClasses[] = {"Moods", "Focus", "Night"};
const char* const kStationNames[] = {"Calm",   "Bright",  "Breeze", "Ember", "Harbor", "Meadow",
                                     "Study",  "Code",    "Paper",  "Lamp",  "Quill",  "Slate",
                                     "Velvet", "Lantern", "Owl",    "Comet", "Dusk",   "Moon"};
constexpr int kListCount = int(std::size(kListNames));
constexpr int kRankingCount = int(std::size(kRankingNames));
constexpr int kStationCount = int(std::size(kStationNames));
constexpr int kFirstStation = HomeRoutes::kFirstStation;

// Reads a non-negative whole number from the query; a missing, empty, signed or otherwise
// non-digit value gives the fallback.
int digitsParam(const Request& req, const char* key, int fallback = 0)
{
    const std::string v = req.get_param_value(key);
    // Nine digits are at most 999999999, which fits a 32-bit int, so stoi below cannot throw.
    if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos)
        return fallback;
    return std::stoi(v);
}

void sendJsonText(Response& res, const std::string& json) { res.set_content(json, "application/json; charset=utf-8"); }

// A probe's answer as the probe asked: at once, or a piece at a time with a pause before each.
void sendProbeAnswer(Response& res, const ProbeLists::Answer& answer)
{
    // The header only declares the encoding; nothing here compresses the body, which goes out as
    // it stands.
    if (answer.gzip)
        res.set_header("Content-Encoding", "gzip");
    if (answer.pieceBytes == 0) {
        sendJsonText(res, *answer.body);
        return;
    }
    // In chunks, of no announced length: the reader learns the length only as the bytes come.
    res.set_chunked_content_provider("application/json; charset=utf-8",
                                     [answer](size_t offset, httplib::DataSink& sink) {
                                         // httplib calls this repeatedly after sendProbeAnswer has
                                         // returned, with the bytes sent so far as offset, so it
                                         // works from the answer copied into the lambda.
                                         const std::string& body = *answer.body;
                                         // done() ends the chunked reply; an empty body comes here
                                         // on the first call.
                                         if (offset >= body.size()) {
                                             sink.done();
                                             return true;
                                         }
                                         // The pause holds the server thread that serves this
                                         // connection.
                                         std::this_thread::sleep_for(std::chrono::milliseconds(answer.pieceMs));
                                         // The last piece is cut to what remains: ten bytes in
                                         // pieces of four go out as 4, 4 and 2. A failed write
                                         // returns false, which ends the transfer.
                                         return sink.write(body.data() + offset,
                                                           std::min(answer.pieceBytes, body.size() - offset));
                                     });
}

std::string picture(const DemoCatalogue& c, const std::string& name) { return c.url("/demo-img/" + name + ".bmp"); }

// Collects pointers rather than copies, so callers can filter and reorder them without touching
// the catalogue. They are good only while its song list stays unchanged.
Songs allSongs(const DemoCatalogue& c)
{
    Songs out;
    for (const DemoSong& s : c.songs())
        out.push_back(&s);
    return out;
}

// The songs of list cid: every song, the first singer's, or a stable share of the catalogue.
Songs listSongs(const DemoCatalogue& c, int cid)
{
    const Songs all = allSongs(c);
    const std::vector<std::string> singers = c.singerNames();
    Songs out;
    // The position i takes part in the choice, so a list keeps its songs from one request to the
    // next while the catalogue's order holds.
    for (size_t i = 0; i < all.size(); ++i) {
        // From 503 on, every third song is left out, starting at a place that depends on the id:
        // 503 drops positions 1, 4, 7 and 504 drops 0, 3, 6. An id below 501, such as the 0 of a
        // missing cid, keeps nothing.
        const bool keep = cid == kFirstList || (cid == kFirstList + 1 && all[i]->singer == singers.front())
            || (cid > kFirstList + 1 && (i + size_t(cid)) % 3 != 0);
        if (keep)
            out.push_back(all[i]);
    }
    return out;
}

std::string listName(int cid)
{
    // The id may come straight from a request, so the range check guards the table: 503 gives
    // index 2, "Morning Walk", and 513 the general name.
    const int i = cid - kFirstList;
    return i >= 0 && i < kListCount ? kListNames[i] : "Demo list";
}

DemoJson list(const DemoCatalogue& c, int cid)
{
    DemoJson o = DemoJson::object();
    o.add("cid", cid)
        .add("ctype", cid == kFirstList ? 1 : 2)
        .add("cname", listName(cid))
        .add("singer", "Various")
        .add("publishtime", "2012-07-01")
        .add("imgurl", picture(c, "list" + std::to_string(cid)))
        .add("description", "Demo songs for " + listName(cid) + ".");
    return o;
}

// Describes the singer at a position in singerNames(). The id follows from that position, so
// callers must pass the index in the full list, not one in a filtered group.
DemoJson singer(const DemoCatalogue& c, size_t index)
{
    // at() throws for an index past the end; the callers loop within the size.
    const std::string name = c.singerNames().at(index);
    int songs = 0;
    // Counted by name over the whole catalogue at each call.
    for (const DemoSong& s : c.songs())
        songs += s.singer == name ? 1 : 0;
    DemoJson o = DemoJson::object();
    o.add("singerid", CatalogueRoutes::kFirstSingerID + int(index))
        .add("singer", name)
        .add("imgurl", picture(c, "singer" + std::to_string(CatalogueRoutes::kFirstSingerID + int(index))))
        .add("songcount", songs)
        .add("albumcount", 1)
        .add("mvcount", index == 0 ? 1 : 0);
    return o;
}

void installLists(DemoRouter& router, const DemoCatalogue& c)
{
    const std::string path = "/new/app/i/quku.php";
    router.handle(path, "106", [&c](const Request&, Response& res) {
        DemoJson lists = DemoJson::array();
        for (int i = 0; i < kListCount; ++i)
            lists.push(list(c, kFirstList + i));
        sendJsonText(res, CatalogueRoutes::answer(lists, kListCount).str());
    });
    // A probe's answer is made once: a gzip stream of a gigabyte takes seconds to make.
    std::vector<std::string> hashes;
    // These are the hashes of the songs present at install time; songs added later are not among
    // them.
    for (const DemoSong& s : c.songs())
        hashes.push_back(s.hash);
    // Shared, so that copies of the handler do not copy the body. The optional is empty when the
    // list mode asks for no probe.
    const auto probe =
        std::make_shared<const std::optional<ProbeLists::Answer>>(ProbeLists::wireAnswer(c.listMode(), hashes));
    router.handle(path, "107", [&c, probe](const Request& req, Response& res) {
        // A probe answers for whichever list was asked; cid is not looked at.
        if (*probe) {
            sendProbeAnswer(res, **probe);
            return;
        }
        sendJsonText(res, CatalogueRoutes::songPageJson(c, listSongs(c, digitsParam(req, "cid")), req));
    });
    // An unknown cid is no error: it gets status 1 and the general list name.
    router.handle(path, "108", [&c](const Request& req, Response& res) {
        const int cid = digitsParam(req, "cid");
        DemoJson o = DemoJson::object();
        o.add("status", 1)
            .add("error", "")
            .add("cname", listName(cid))
            .add("singer", "Various")
            .add("publishtime", "2012-07-01")
            .add("imgurl", picture(c, "list" + std::to_string(cid)))
            .add("description", "A demo list");
        sendJsonText(res, o.str());
    });
}

void installRankings(DemoRouter& router, const DemoCatalogue& c)
{
    const std::string path = "/new/app/i/vivir.php";
    router.handle(path, "100", [&c](const Request&, Response& res) {
        DemoJson lists = DemoJson::array();
        for (int i = 0; i < kRankingCount; ++i) {
            const int cid = kFirstRanking + i;
            DemoJson o = DemoJson::object();
            o.add("cid", cid)
                .add("sign", i + 1)
                .add("cnum", int(c.songs().size()))
                .add("singer", "Various")
                .add("cname", kRankingNames[i])
                .add("mtime", "2012-08-01")
                .add("imgurl", c.url("/demo-img/rank" + std::to_string(cid) + "_{size}.bmp"))
                .add("description", std::string("The ") + kRankingNames[i] + " ranking");
            lists.push(o);
        }
        DemoJson o = CatalogueRoutes::answer(lists, kRankingCount);
        o.add("showtype", 1);
        sendJsonText(res, o.str());
    });
    // The three branches give the rankings different orders of the same songs.
    router.handle(path, "101", [&c](const Request& req, Response& res) {
        Songs ranked = allSongs(c);
        const int cid = digitsParam(req, "cid");
        // Ranking 31 is the catalogue backwards and 32 has the longest songs first, equal lengths
        // staying in catalogue order. Other ids start further along and wrap round: with 21 songs,
        // 33 begins at position 12. The check for an empty list also prevents a remainder by zero.
        if (cid == kFirstRanking)
            std::reverse(ranked.begin(), ranked.end());
        else if (cid == kFirstRanking + 1)
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const DemoSong* a, const DemoSong* b) { return a->timeLength > b->timeLength; });
        else if (!ranked.empty())
            std::rotate(ranked.begin(), ranked.begin() + (cid % int(ranked.size())), ranked.end());
        sendJsonText(res, CatalogueRoutes::songPageJson(c, ranked, req));
    });
}

void installBanners(DemoRouter& router, const DemoCatalogue& c)
{
    router.handle("/new/app/i/tool.php", "512", [&c](const Request& req, Response& res) {
        // No num means ten banners, 25 is cut to ten, and 0 gives an empty list.
        const int count = std::clamp(digitsParam(req, "num", 10), 0, 10);
        DemoJson banners = DemoJson::array();
        for (int i = 0; i < count; ++i) {
            DemoJson banner = DemoJson::object();
            // The second banner is a link (action 2, with an href); the others open a song list
            // (action 1, with the list's details).
            if (i == 1) {
                banner.add("action", 2).add("extra", DemoJson::object().add("href", c.url("/")));
            } else {
                // The link takes the place of list 502, so the banners show 501, then 503, 504 and
                // on up to 510.
                const int cid = kFirstList + (i == 0 ? 0 : i);
                DemoJson extra = DemoJson::object();
                extra.add("cid", cid)
                    .add("ctype", cid == kFirstList ? 1 : 2)
                    .add("cname", listName(cid))
                    .add("singer", "Various")
                    .add("publishtime", "2012-07-01")
                    .add("imgurl", picture(c, "list" + std::to_string(cid)));
                banner.add("action", 1).add("extra", extra);
            }
            banner.add("publishtime", "2012-11-01")
                .add("bannerurl", c.url("/demo-img/banner" + std::to_string(i + 1) + ".bmp"))
                .add("description", i == 1 ? "Home" : listName(kFirstList + i));
            banners.push(banner);
        }
        sendJsonText(res, CatalogueRoutes::answer(banners, count).str());
    });
}

void installSingerClasses(DemoRouter& router, const DemoCatalogue& c)
{
    const std::string path = DemoCatalogue::kSingerPath;
    // Class 11 is the library home's hot singers.
    router.handle(path, "101", [&c](const Request& req, Response& res) {
        const int cls = digitsParam(req, "classid");
        DemoJson list = DemoJson::array();
        // Other classes, and a missing classid, get an empty list.
        if (cls == 1 || cls == 11) {
            for (size_t i = 0; i < c.singerNames().size(); ++i)
                list.push(singer(c, i));
        }
        sendJsonText(res, CatalogueRoutes::answer(list, int(c.singerNames().size())).str());
    });
    // The singers of a singer class, in index sections: the hot ones first, then by initial.
    router.handle(path, "108", [&c](const Request& req, Response& res) {
        const int cls = digitsParam(req, "classid");
        DemoJson sections = DemoJson::array();
        // The ten classes share the same sections; an id outside them gets none.
        if (cls >= 1 && cls <= 10) {
            const std::vector<std::string> names = c.singerNames();
            DemoJson hot = DemoJson::array();
            // These first four are not taken out of the letters, so they appear a second time
            // below.
            for (size_t i = 0; i < names.size() && i < 4; ++i)
                hot.push(singer(c, i));
            sections.push(DemoJson::object().add("title", "热门").add("subsinger", hot));
            // "Ana Lumen" comes under A and "The Quiet Rooms" under T. A name that starts with
            // something other than a letter from A to Z is in no letter section.
            for (char letter = 'A'; letter <= 'Z'; ++letter) {
                DemoJson group = DemoJson::array();
                for (size_t i = 0; i < names.size(); ++i) {
                    // Needs a non-empty name for front(); the cast keeps toupper defined for bytes
                    // above 0x7f.
                    if (std::toupper(static_cast<unsigned char>(names[i].front())) == letter)
                        group.push(singer(c, i));
                }
                // Letters without singers are left out rather than sent empty.
                if (!group.empty())
                    sections.push(DemoJson::object().add("title", std::string(1, letter)).add("subsinger", group));
            }
        }
        sendJsonText(res, CatalogueRoutes::answer(sections, 0).str());
    });
}

void installStations(DemoRouter& router)
{
    // Captures nothing, so the same function can be registered for both station requests.
    auto stations = [](const Request&, Response& res) {
        DemoJson list = DemoJson::array();
        for (int i = 0; i < kStationCount; ++i) {
            DemoJson station = DemoJson::object();
            // For i = 6 this gives station 13, "Study FM", in class 2, "Focus", with heat 94. Heat
            // falls by one per station, so sorting by it keeps the table's order.
            station.add("fmid", kFirstStation + i)
                .add("fmname", std::string(kStationNames[i]) + " FM")
                .add("classid", 1 + i / 6)
                .add("classname", kRadioClasses[i / 6])
                .add("fmtype", 1)
                .add("heat", 100 - i)
                .add("imgurl", "demo" + std::to_string(kFirstStation + i) + ".bmp")
                .add("description", "Demo songs, one after another")
                .add("isnew", i < 3 ? 1 : 0)
                .add("addtime", "2012-10-01");
            list.push(station);
        }
        sendJsonText(res, CatalogueRoutes::answer(list, kStationCount).str());
    };
    router.handle("/fm/app/i/", "5", stations);
    router.handle("/fm/app/i/index.php", "8", stations);
}

} // namespace

void HomeRoutes::install(DemoRouter& router, const DemoCatalogue& catalogue)
{
    installLists(router, catalogue);
    installRankings(router, catalogue);
    installBanners(router, catalogue);
    installSingerClasses(router, catalogue);
    // Takes no catalogue, as the stations come from the tables alone.
    installStations(router);
}
