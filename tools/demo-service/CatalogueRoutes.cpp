/*
 * Answers the demo host's catalogue requests with JSON, XML and drawn pictures computed from a
 * DemoCatalogue. install builds one Catalogue and shares it with the installers below, which
 * register handlers on the router by path and command text. A typical handler reads numbers with
 * intParam, selects songs as pointers through one of the filters built on where, shapes them with
 * songPage, albums or answer, and sends the result with sendJson. Ids are computed, not stored: an
 * id given out by one command is worked back to a singer, tag or list by the next. The
 * DemoCatalogue is held by reference and must outlive the router's handlers.
 */
#include "CatalogueRoutes.h"

#include "ProbeConfig.h"

#include "DemoCatalogue.h"
#include "DemoJson.h"
#include "DemoPicture.h"
#include "DemoRouter.h"
#include "DemoText.h"
#include "MVSearchRoutes.h"

#include <algorithm>
#include <functional>

namespace {

using Request = httplib::Request;
using Response = httplib::Response;
using Songs = std::vector<const DemoSong*>;

// Albums have no storage of their own: each singer has one, numbered in step with the singer ids,
// so singer 1001 owns album 2001 and singer 1002 owns album 2002.
constexpr int kFirstAlbumID = 2001;
// The tag ids that library command 100 hands out and ofTag recognises; a new tag needs a change in
// both places.
constexpr int kAllTag = 11;
constexpr int kShortTag = 12;
// In seconds, and an exclusive bound: a song of exactly 30 seconds is not short.
constexpr double kShortSeconds = 30;

// Reads a whole number from the request and gives the fallback for a missing, malformed or
// oversized value, so handlers can use the result without checking for errors. Values are not
// limited in range here: callers clamp them where zero or a negative number would matter.
int intParam(const Request& req, const char* key, int fallback = 0)
{
    const std::string v = req.get_param_value(key);
    if (v.empty() || v.find_first_not_of("-0123456789") != std::string::npos)
        return fallback;
    // The character test above lets some texts through that are not numbers: a lone "-" makes stoi
    // throw, and so does a value too large for int such as 99999999999. Both end in the fallback
    // instead of leaving the handler as an exception.
    try {
        return std::stoi(v);
    } catch (...) {
        return fallback;
    }
}

// Keywords match in any letter case, as a user types them.
bool contains(const std::string& text, const std::string& part)
{
    // An empty text is found at position 0 of every string, so without the first test a request
    // with no keyword would match the whole catalogue; with it, such a request matches nothing.
    return !part.empty() && DemoText::lower(text).find(DemoText::lower(part)) != std::string::npos;
}

void sendJson(Response& res, const DemoJson& json) { res.set_content(json.str(), "application/json; charset=utf-8"); }

// The catalogue as the routes see it: singers, albums and lists over the demo songs.
class Catalogue {
public:
    // Only the reference is kept, so the object is cheap to make for a single call, as
    // songPageJson does, but cannot outlive the catalogue.
    explicit Catalogue(const DemoCatalogue& demo)
        : m_demo(demo)
    {
    }

    std::string picture(const std::string& name) const { return m_demo.url("/demo-img/" + name + ".bmp"); }
    std::vector<std::string> singers() const { return m_demo.singerNames(); }
    // The id is the singer's position in the catalogue's order added to the first id. A name that
    // is not listed gets the id just past the last singer: with three singers that is 1004, which
    // singerName turns into an empty string.
    int singerID(const std::string& singer) const
    {
        const auto names = singers();
        return CatalogueRoutes::kFirstSingerID + int(std::find(names.begin(), names.end(), singer) - names.begin());
    }
    // The inverse of singerID: 1002 gives index 1, the second name. An id outside the range,
    // including the 0 that intParam gives for a missing parameter, yields an empty name, which
    // callers take as "no such singer".
    std::string singerName(int id) const
    {
        const auto names = singers();
        const int index = id - CatalogueRoutes::kFirstSingerID;
        return index >= 0 && index < int(names.size()) ? names[size_t(index)] : std::string();
    }
    // Moves the singer's position to the album range: 1002 - 1001 + 2001 = 2002.
    int albumID(const std::string& singer) const
    {
        return singerID(singer) - CatalogueRoutes::kFirstSingerID + kFirstAlbumID;
    }
    std::string albumName(const std::string& singer) const { return singer + " Collection"; }

    // The base of the song filters. The result keeps the catalogue's order and points into the
    // catalogue's own songs, so callers may reorder or cut the pointers freely but must not keep
    // them longer than the catalogue.
    Songs where(const std::function<bool(const DemoSong&)>& keep) const
    {
        Songs out;
        for (const DemoSong& s : m_demo.songs()) {
            if (keep(s))
                out.push_back(&s);
        }
        return out;
    }
    Songs all() const
    {
        return where([](const DemoSong&) { return true; });
    }
    // A tag other than the two known ones, such as the 0 of a missing parameter, selects no songs
    // rather than all of them.
    Songs ofTag(int tag) const
    {
        return where(
            [tag](const DemoSong& s) { return tag == kAllTag || (tag == kShortTag && s.timeLength < kShortSeconds); });
    }
    Songs ofSinger(const std::string& singer) const
    {
        return where([&singer](const DemoSong& s) { return s.singer == singer; });
    }
    // The keyword is looked for in the joined "singer - title" text, the same text song sends as
    // the file name, so it may match the singer, the title or a piece that spans the separator.
    Songs matching(const std::string& keyword) const
    {
        return where([&](const DemoSong& s) { return contains(s.singer + " - " + s.title, keyword); });
    }

    // The bit rate is divided by 1000 in whole numbers, so 128000 is sent as 128, and the length
    // loses its fraction, so 12.9 seconds is sent as 12. Only the first singer's songs carry the
    // video's hash, in step with the mvcount of singer and the singer's video list.
    DemoJson song(const DemoSong& s) const
    {
        DemoJson o = DemoJson::object();
        o.add("filename", s.singer + " - " + s.title)
            .add("hash", s.hash)
            .add("size", static_cast<long long>(s.fileSize))
            // The small-file command of the tracker answers the same MP3: its size is the small file's.
            .add("m4asize", static_cast<long long>(s.fileSize))
            .add("bitrate", s.bitRate / 1000)
            .add("extname", "mp3")
            .add("timelength", int(s.timeLength))
            .add("owner", 1)
            .add("feetype", 0)
            .add("mvhash", s.singer == singers().front() ? CatalogueRoutes::mvHash() : "")
            .add("320hash", "")
            .add("320size", 0);
        return o;
    }
    // Pages count from 1, and a page or page size below 1 is raised to 1. With 45 songs and a size
    // of 20, page 3 holds indexes 40 to 44 and page 4 is an empty array; recordcount stays 45 on
    // each page, so the client can tell how many pages there are. The array goes under arrayKey
    // because the search reply names it differently.
    DemoJson songPage(const Songs& songs, const Request& req, const char* arrayKey = "data") const
    {
        const int size = std::max(1, intParam(req, "pagesize", 20));
        const int page = std::max(1, intParam(req, "page", 1));
        DemoJson data = DemoJson::array();
        // Both factors are widened to size_t before they are multiplied, because the product of
        // two large request values would not fit an int.
        for (size_t i = size_t(page - 1) * size_t(size); i < songs.size() && i < size_t(page) * size_t(size); ++i)
            data.push(song(*songs[i]));
        DemoJson o = DemoJson::object();
        o.add("status", 1).add("error", "").add("recordcount", int(songs.size())).add(arrayKey, data);
        return o;
    }
    // Gives one album for each different singer among the songs, in the order the singers first
    // appear. As the songs come filtered, a tag lists just the albums that have at least one song
    // of that tag.
    DemoJson albums(const Songs& songs) const
    {
        DemoJson list = DemoJson::array();
        std::vector<std::string> seen;
        for (const DemoSong* s : songs) {
            if (std::find(seen.begin(), seen.end(), s->singer) != seen.end())
                continue;
            seen.push_back(s->singer);
            DemoJson a = DemoJson::object();
            a.add("albumid", albumID(s->singer))
                .add("albumname", albumName(s->singer))
                .add("singer", s->singer)
                .add("publishtime", "2012-05-01")
                .add("imgurl", picture("album" + std::to_string(albumID(s->singer))))
                .add("description", "Songs of " + s->singer);
            list.push(a);
        }
        return CatalogueRoutes::answer(list, int(seen.size()));
    }
    // The song count is taken from the catalogue at each call, so it agrees with what the singer's
    // song list returns.
    DemoJson singer(const std::string& name) const
    {
        DemoJson o = DemoJson::object();
        o.add("singerid", singerID(name))
            .add("singer", name)
            .add("imgurl", picture("singer" + std::to_string(singerID(name))))
            .add("songcount", int(ofSinger(name).size()))
            .add("albumcount", 1)
            .add("mvcount", name == singers().front() ? 1 : 0);
        return o;
    }
    // The cid is also part of the picture's name, so list 501 shows "list501.bmp" here, and the
    // details reply and the home banner build the same address.
    DemoJson list(int cid, int ctype, const std::string& name, const std::string& text) const
    {
        DemoJson o = DemoJson::object();
        o.add("cid", cid)
            .add("ctype", ctype)
            .add("cname", name)
            .add("singer", "Various")
            .add("publishtime", "2012-07-01")
            .add("imgurl", picture("list" + std::to_string(cid)))
            .add("description", text);
        return o;
    }
    // List 502 is the first singer's; any other id, known or not, gets every song.
    Songs listSongs(int cid) const { return cid == 502 ? ofSinger(singers().front()) : all(); }
    // The video has no singer or title of its own: it borrows those of the first song, while its
    // hash is the fixed one that song also sends as mvhash.
    DemoJson video() const
    {
        DemoJson o = DemoJson::object();
        const DemoSong& first = m_demo.songs().front();
        o.add("imgurl", picture("mv"))
            .add("singer", first.singer)
            .add("filename", first.singer + " - " + first.title)
            .add("hash", CatalogueRoutes::mvHash())
            .add("publishtime", "2012-09-01")
            .add("description", "The demo's music video");
        return o;
    }
    const DemoCatalogue& demo() const { return m_demo; }

private:
    const DemoCatalogue& m_demo;
};

// The client walks these commands from general to particular: 100 gives the tags, 101 to 103 take
// a tagid, 104 and 105 take the albumid and cid found that way, and 106 gives the lists whose cid
// 107 and 108 accept.
void installLibrary(DemoRouter& router, std::shared_ptr<const Catalogue> c)
{
    const std::string path = "/new/app/i/quku.php";
    router.handle(path, "100", [c](const Request&, Response& res) {
        // Captures the handler's pointer by reference, which holds because the helper is used up
        // before the handler returns.
        auto sub = [&c](int id, const char* name) {
            DemoJson o = DemoJson::object();
            o.add("tagid", id).add("tagname", name).add("imgurl", c->picture("tag" + std::to_string(id)));
            return o;
        };
        DemoJson top = DemoJson::object();
        top.add("tagid", 1)
            .add("tagname", "Demo")
            .add("subtag", DemoJson::array().push(sub(kAllTag, "All songs")).push(sub(kShortTag, "Short songs")));
        sendJson(res, CatalogueRoutes::answer(DemoJson::array().push(top), 1));
    });
    router.handle(path, "101", [c](const Request& req, Response& res) {
        sendJson(res, c->songPage(c->ofTag(intParam(req, "tagid")), req));
    });
    router.handle(path, "102", [c](const Request& req, Response& res) {
        sendJson(res, c->albums(c->ofTag(intParam(req, "tagid"))));
    });
    router.handle(path, "103", [c](const Request& req, Response& res) {
        const int tag = intParam(req, "tagid");
        DemoJson item = DemoJson::object();
        // The collection id carries its tag: tag 11 becomes 311, and command 105 subtracts 300 to
        // get 11 back. The two offsets must change together, and no table of collections is
        // needed.
        item.add("cid", 300 + tag)
            .add("cname", "Best of " + std::to_string(tag))
            .add("singer", "Various")
            .add("publishtime", "2012-06-01")
            .add("imgurl", c->picture("collection" + std::to_string(tag)))
            .add("description", "A collection");
        sendJson(res, CatalogueRoutes::answer(DemoJson::array().push(item), 1));
    });
    router.handle(path, "105", [c](const Request& req, Response& res) {
        // A missing cid gives 0 - 300 = -300, which is no known tag, so the page comes back empty.
        sendJson(res, c->songPage(c->ofTag(intParam(req, "cid") - 300), req));
    });
    router.handle(path, "104", [c](const Request& req, Response& res) {
        const int album = intParam(req, "albumid");
        // Compares computed ids instead of turning the album id back into a singer. Album ids
        // start at 2001, so the 0 of a missing albumid selects nothing.
        sendJson(res, c->songPage(c->where([&](const DemoSong& s) { return c->albumID(s.singer) == album; }), req));
    });
    router.handle(path, "106", [c](const Request&, Response& res) {
        sendJson(res,
                 CatalogueRoutes::answer(DemoJson::array()
                                             .push(c->list(501, 1, "Afternoon", "Every demo song"))
                                             .push(c->list(502, 2, "First singer", "The first singer's songs")),
                                         2));
    });
    router.handle(path, "107", [c](const Request& req, Response& res) {
        sendJson(res, c->songPage(c->listSongs(intParam(req, "cid")), req));
    });
    router.handle(path, "108", [c](const Request& req, Response& res) {
        const int cid = intParam(req, "cid");
        DemoJson o = DemoJson::object();
        // The details go at the top level of the reply rather than under "data", so answer is not
        // used. Any cid but 502 is described as "Afternoon", matching listSongs, which gives every
        // song for those ids.
        o.add("status", 1)
            .add("error", "")
            .add("cname", cid == 502 ? "First singer" : "Afternoon")
            .add("singer", "Various")
            .add("publishtime", "2012-07-01")
            .add("imgurl", c->picture("list" + std::to_string(cid)))
            .add("description", "A demo list");
        sendJson(res, o);
    });
}

// Two rankings, 31 and 32, are two orders of the same songs: command 100 describes them and 101
// sorts on demand.
void installRanking(DemoRouter& router, std::shared_ptr<const Catalogue> c)
{
    const std::string path = "/new/app/i/vivir.php";
    router.handle(path, "100", [c](const Request&, Response& res) {
        DemoJson lists = DemoJson::array();
        for (int cid : {31, 32}) {
            DemoJson o = DemoJson::object();
            o.add("cid", cid)
                .add("sign", cid - 30)
                .add("cnum", int(c->all().size()))
                .add("singer", "Various")
                .add("cname", cid == 31 ? "New" : "Long")
                .add("mtime", "2012-08-01")
                .add("imgurl", c->demo().url("/demo-img/rank" + std::to_string(cid) + "_{size}.bmp"))
                .add("description", "A ranking");
            lists.push(o);
        }
        DemoJson o = CatalogueRoutes::answer(lists, 2);
        // Added after answer has built the reply, so it stands beside "data" and not inside it.
        o.add("showtype", 1);
        sendJson(res, o);
    });
    router.handle(path, "101", [c](const Request& req, Response& res) {
        // A list of pointers of its own, so reordering it leaves the catalogue and other requests
        // untouched.
        Songs ranked = c->all();
        // Ranking 31 is the catalogue backwards; any other id is ordered by length, longest first.
        // The stable sort keeps songs of equal length in catalogue order, so that pages asked for
        // separately fit together: lengths 10, 40, 40 come out as the second, third and first
        // song.
        if (intParam(req, "cid") == 31)
            std::reverse(ranked.begin(), ranked.end());
        else
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const DemoSong* a, const DemoSong* b) { return a->timeLength > b->timeLength; });
        sendJson(res, c->songPage(ranked, req));
    });
    router.handle(path, "106", [c](const Request& req, Response& res) { sendJson(res, c->songPage(c->all(), req)); });
    router.handle(path, "104", [c](const Request& req, Response& res) {
        DemoJson o = DemoJson::object();
        // A singer's name may hold characters that do not belong in a file name or address; its
        // MD5 in hex does not, and the same name leads to the same picture each time.
        o.add("status", 1).add("url", c->picture("head-" + DemoText::md5Hex(req.get_param_value("singer"))));
        sendJson(res, o);
    });
}

// Command 100 gives the one class, 101 lists its singers, and the singerid found there opens the
// description, songs and albums of 102 to 104. Command 106 searches the names.
void installSingers(DemoRouter& router, std::shared_ptr<const Catalogue> c)
{
    const std::string path = DemoCatalogue::kSingerPath;
    router.handle(path, "100", [c](const Request&, Response& res) {
        DemoJson cls = DemoJson::object();
        cls.add("classid", 1)
            .add("classname", "Demo singers")
            .add("imgurl", c->demo().url("/demo-img/class1_{size}.bmp"));
        sendJson(res, CatalogueRoutes::answer(DemoJson::array().push(cls), 1));
    });
    router.handle(path, "101", [c](const Request& req, Response& res) {
        DemoJson list = DemoJson::array();
        // Class 1 is the only one command 100 offers; another classid gets an empty list.
        if (intParam(req, "classid") == 1) {
            for (const std::string& name : c->singers())
                list.push(c->singer(name));
        }
        sendJson(res, CatalogueRoutes::answer(list, int(c->singers().size())));
    });
    router.handle(path, "102", [c](const Request& req, Response& res) {
        // An unknown id shows as an empty name, and that alone decides between status 1 and status
        // 0 with an error text. The failure is told in the JSON, not by the HTTP status.
        const std::string name = c->singerName(intParam(req, "singerid"));
        DemoJson o = DemoJson::object();
        o.add("status", name.empty() ? 0 : 1)
            .add("error", name.empty() ? "no such singer" : "")
            .add("singer", name)
            .add("description", name + " sings the demo's tones.");
        sendJson(res, o);
    });
    router.handle(path, "103", [c](const Request& req, Response& res) {
        sendJson(res, c->songPage(c->ofSinger(c->singerName(intParam(req, "singerid"))), req));
    });
    router.handle(path, "104", [c](const Request& req, Response& res) {
        sendJson(res, c->albums(c->ofSinger(c->singerName(intParam(req, "singerid")))));
    });
    router.handle(path, "106", [c](const Request& req, Response& res) {
        DemoJson list = DemoJson::array();
        for (const std::string& name : c->singers()) {
            // A missing keyword lists no singers, because contains refuses an empty part.
            if (contains(name, req.get_param_value("keyword")))
                list.push(c->singer(name));
        }
        sendJson(res, CatalogueRoutes::answer(list, 0));
    });
}

// All four commands are answered from the same songs, so the counts of 300, the results of 304 and
// the suggestions of 302 agree for a given keyword.
void installSearch(DemoRouter& router, std::shared_ptr<const Catalogue> c)
{
    const std::string path = "/new/app/i/search.php";
    router.handle(path, "304", [c](const Request& req, Response& res) {
        const std::string keyword = req.get_param_value("keyword");
        // The full result is kept apart from the page made of it: songcount must state every
        // match, not just the songs on the page asked for.
        const Songs found = c->matching(keyword);
        DemoJson o = c->songPage(found, req, "songdata");
        // The video count follows the rule of the video search itself, so the number shown here
        // does not promise a video that the search then leaves out.
        o.add("songcount", int(found.size())).add("mvcount", MVSearchRoutes::listsTheVideo(c->demo(), keyword) ? 1 : 0);
        DemoJson rows = DemoJson::array();
        for (const std::string& name : c->singers()) {
            // Singers are matched by name alone, so a keyword found only in a title brings songs
            // but no singer rows. These rows are not paged.
            if (contains(name, keyword)) {
                DemoJson row = DemoJson::object();
                row.add("singerid", c->singerID(name))
                    .add("singer", name)
                    .add("albumcount", 1)
                    .add("songcount", int(c->ofSinger(name).size()));
                rows.push(row);
            }
        }
        o.add("singerdata", rows);
        sendJson(res, o);
    });
    router.handle(path, "300", [c](const Request& req, Response& res) {
        const std::string keyword = req.get_param_value("keyword");
        const int found = int(c->matching(keyword).size());
        const int videos = MVSearchRoutes::listsTheVideo(c->demo(), keyword) ? 1 : 0;
        DemoJson counts = DemoJson::object();
        counts.add("songcount", found).add("mvcount", videos).add("albumcount", 0).add("specialcount", 0);
        sendJson(res, CatalogueRoutes::answer(counts, found));
    });
    // The request is not looked at: the words are the titles of all the songs, in catalogue order.
    router.handle(path, "301", [c](const Request&, Response& res) {
        DemoJson words = DemoJson::array();
        for (const DemoSong* s : c->all())
            words.push(DemoJson::object().add("keyword", s->title));
        DemoJson o = CatalogueRoutes::answer(words, int(c->all().size()));
        o.add("gamedata", DemoJson::array());
        sendJson(res, o);
    });
    router.handle(path, "302", [c](const Request& req, Response& res) {
        DemoJson words = DemoJson::array();
        // Matching covers singer and title, but the word suggested is the title, so typing a
        // singer's name suggests that singer's songs. Two songs with the same title give two
        // entries.
        const Songs found = c->matching(req.get_param_value("keyword"));
        for (const DemoSong* s : found)
            words.push(DemoJson::object().add("keyword", s->title).add("searchcount", 10).add("songcount", 1));
        sendJson(res, CatalogueRoutes::answer(words, int(found.size())));
    });
}

// One video stands behind all of these: 100 finds it by class, 103 by singer, 102 draws a picture
// for a hash, and the tracker prefix tells where its file is.
void installVideos(DemoRouter& router, std::shared_ptr<const Catalogue> c)
{
    const std::string path = "/new/app/i/mv.php";
    router.handle(path, "100", [c](const Request& req, Response& res) {
        const int cls = intParam(req, "classid");
        DemoJson list = DemoJson::array();
        if (cls == 1 || cls == 4)
            list.push(c->video());
        sendJson(res, CatalogueRoutes::answer(list, 1));
    });
    router.handle(path, "103", [c](const Request& req, Response& res) {
        DemoJson list = DemoJson::array();
        // Only the first singer has the video, as singer and song also tell the client.
        if (intParam(req, "singerid") == CatalogueRoutes::kFirstSingerID)
            list.push(c->video());
        sendJson(res, CatalogueRoutes::answer(list, 1));
    });
    router.handle(path, "102", [](const Request& req, Response& res) {
        res.set_content(DemoPicture::bmp("mv-" + req.get_param_value("hash"), 156), "image/bmp");
    });
    // The tracker's address carries its values in the path.
    router.handlePrefix("/interface/index/", [c](const Request&, Response& res) {
        // The path's values are not read, so every address under the prefix gets this same answer.
        // The first song supplies the singer and title even when a real video supplies the file.
        const DemoSong& song = c->demo().songs().front();
        DemoJson sd = DemoJson::object();
        // The first demo video when there is one, else the first song stands in for the video.
        const std::vector<std::string> videos = c->demo().videoNames();
        // Null when there are no videos and also when the first name cannot be looked up; both
        // cases lead to the song below, so the answer has a download address either way.
        const auto video = videos.empty() ? nullptr : c->demo().videoByName(videos.front());
        if (video)
            sd.add("hash", DemoText::md5Hex(*video))
                .add("filesize", static_cast<long long>(video->size()))
                .add("timelength", 20)
                .add("bitrate", 0)
                .add("downurl", c->demo().videoUrl(videos.front()));
        else
            sd.add("hash", song.hash)
                .add("filesize", static_cast<long long>(song.fileSize))
                .add("timelength", int(song.timeLength))
                .add("bitrate", song.bitRate / 1000)
                .add("downurl", c->demo().songFileUrl(song));
        DemoJson o = DemoJson::object();
        o.add("status", 1)
            .add("error", "")
            .add("imgurl", c->picture("mv"))
            .add("singer", song.singer)
            .add("songname", song.title)
            .add("track", 1)
            .add("type", 1)
            .add("mvdata", DemoJson::object().add("sd", sd));
        sendJson(res, o);
    });
}

// Banners, the singer image list and the pictures. The picture prefixes at the end serve the
// addresses that Catalogue::picture builds for all the other installers.
void installHome(DemoRouter& router, std::shared_ptr<const Catalogue> c)
{
    router.handle("/new/app/i/tool.php", "512", [c](const Request& req, Response& res) {
        DemoJson extra = DemoJson::object();
        extra.add("cid", 501)
            .add("ctype", 1)
            .add("cname", "Afternoon")
            .add("singer", "Various")
            .add("publishtime", "2012-07-01")
            .add("imgurl", c->picture("list501"));
        DemoJson list = DemoJson::object();
        // The action decides what "extra" holds: with 1 it describes a list, here 501 of the
        // library routes, and with 2 it holds an address to open.
        list.add("action", 1)
            .add("extra", extra)
            .add("publishtime", "2012-11-01")
            .add("bannerurl", c->picture("banner1"))
            .add("description", "Afternoon");
        DemoJson link = DemoJson::object();
        link.add("action", 2)
            .add("extra", DemoJson::object().add("href", c->demo().url("/")))
            .add("publishtime", "2012-11-02")
            .add("bannerurl", c->picture("banner2"))
            .add("description", "Home");
        // The banners are taken in order up to num: 1 gives the list alone, 0 or less gives none,
        // and a missing or larger value gives both.
        const int count = intParam(req, "num", 2);
        DemoJson banners = DemoJson::array();
        if (count > 0)
            banners.push(list);
        if (count > 1)
            banners.push(link);
        sendJson(res, CatalogueRoutes::answer(banners, 2));
    });
    // The image list's address carries its values in the path: read the raw one, then decode.
    router.handlePrefix("/home/index/", [c](const Request& req, Response& res) {
        const std::string target = req.target.empty() ? req.path : req.target;
        const std::string marker = "singername=";
        const size_t at = target.find(marker);
        std::string singer;
        // The value is cut out before it is decoded, so an encoded "&" inside a name does not end
        // it early. For "singername=Ann&b=1" the length is 14 - 11 = 3. With no "&" after it, find
        // returns npos, the length becomes huge and substr stops at the end of the text. The last
        // argument turns "+" into a space.
        if (at != std::string::npos)
            singer = httplib::detail::decode_url(
                target.substr(at + marker.size(), target.find('&', at) - at - marker.size()), true);
        // Derived from the decoded singer, so the same singer gets the same file names however the
        // address was encoded.
        const std::string name = DemoText::md5Hex("singer-image:" + singer);
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Response><FileDir>"
            + DemoText::xml(c->demo().url("/singerimg/")) + "</FileDir><ImageInfos>";
        // The singer comes from the request and is escaped before it enters the XML; the file name
        // is hex digits and a number and needs no escaping.
        const auto entry = [&](std::size_t i) {
            return "<ImageInfo><FileName>" + name + "_" + std::to_string(i) + ".bmp</FileName><SingerName>"
                + DemoText::xml(singer) + "</SingerName></ImageInfo>";
        };
        // A probe's list grows to just under the 8 MiB the client takes of it.
        constexpr std::size_t kGrownBytes = (std::size_t(8) << 20) - 1024;
        const std::string& growth = c->demo().singerListGrowth();
        // The first two entries are written in any case, and the loop then goes on only for
        // "entries". The size is tested before each addition, so the last one may pass kGrownBytes
        // by up to its own length. For "siblings" the growth comes after the closed list instead.
        for (std::size_t i = 1; i <= 2 || (growth == "entries" && xml.size() < kGrownBytes); ++i)
            xml += entry(i);
        xml += "</ImageInfos>";
        while (growth == "siblings" && xml.size() < kGrownBytes)
            xml += "<a/>";
        xml += "</Response>";
        // Works on the finished document, so it has to stay after the closing tag. Zero leaves the
        // document as it is.
        if (const std::size_t attributes = c->demo().singerListAttributes())
            xml = ProbeConfig::withAttributes(xml, attributes);
        res.set_content(xml, "text/xml; charset=utf-8");
    });
    for (const char* prefix : {"/demo-img/", "/fmlogo/145/", "/singerimg/"}) {
        router.handlePrefix(prefix, [](const Request& req, Response& res) {
            // The text after the last "/" is all the drawing needs: "/demo-img/tag11.bmp" draws
            // "tag11.bmp". No list of pictures is kept, so a route can name a new one without
            // registering it.
            res.set_content(DemoPicture::bmp(req.path.substr(req.path.rfind('/') + 1)), "image/bmp");
        });
    }
}

// One station that never runs out: the client asks for a stretch of songs, gets the offset at
// which the next stretch starts, and the songs repeat from the first after the last.
void installRadio(DemoRouter& router, std::shared_ptr<const Catalogue> c)
{
    auto stations = [c](const Request&, Response& res) {
        DemoJson station = DemoJson::object();
        station.add("fmid", 7)
            .add("fmname", "Demo FM")
            .add("classid", 1)
            .add("classname", "Moods")
            .add("fmtype", 1)
            .add("heat", 100)
            .add("imgurl", "demo7.bmp")
            .add("description", "Every demo song")
            .add("isnew", 1)
            .add("addtime", "2012-10-01");
        sendJson(res, CatalogueRoutes::answer(DemoJson::array().push(station), 1));
    };
    // The same station list answers at two addresses under different commands.
    router.handle("/fm/app/i/", "5", stations);
    router.handle("/fm/app/i/index.php", "8", stations);
    router.handle("/fm/app/i/", "1", [c](const Request& req, Response& res) {
        const Songs all = c->all();
        // Kept between 1 and 50, so a request can neither get an empty stretch while there are
        // songs nor ask for an endless reply.
        const int count = std::clamp(intParam(req, "size", 8), 1, 50);
        // Wider than int, because the largest offset a request can give plus the count would
        // overflow an int.
        const long long offset = std::max(0, intParam(req, "offset0"));
        DemoJson songs = DemoJson::array();
        // Without generated songs the station plays nothing rather than dividing by zero.
        for (long long i = 0; i < count && !all.empty(); ++i) {
            // The remainder wraps the position: with 5 songs, offset 4 and size 3 the indexes are
            // 4, 0 and 1.
            const DemoSong& s = *all[size_t(offset + i) % all.size()];
            songs.push(DemoJson::object()
                           .add("name", s.singer + " - " + s.title)
                           .add("filename", s.singer + " - " + s.title)
                           .add("hash", s.hash)
                           .add("size", static_cast<long long>(s.fileSize))
                           .add("ext", "mp3")
                           .add("time", int(s.timeLength))
                           .add("bitrate", s.bitRate / 1000)
                           .add("m4asize", static_cast<long long>(s.fileSize)));
        }
        DemoJson group = DemoJson::object();
        // The station's id and type are echoed from the request, and the offset is sent as text:
        // offset 4 and size 3 give "7", where the next request continues.
        group.add("fmid", intParam(req, "fmid0"))
            .add("fmtype", intParam(req, "fmtype0"))
            .add("offset", std::to_string(offset + count))
            .add("songs", songs);
        sendJson(res, CatalogueRoutes::answer(DemoJson::array().push(group), 1));
    });
}

} // namespace

DemoJson CatalogueRoutes::answer(const DemoJson& data, int recordCount)
{
    DemoJson o = DemoJson::object();
    o.add("status", 1).add("error", "").add("recordcount", recordCount).add("data", data);
    return o;
}

// Made from a fixed text, so it is the same on every run and needs no video in the catalogue.
std::string CatalogueRoutes::mvHash() { return DemoText::md5Hex("demo-mv"); }

// Lets routes outside this class send the same page layout. The Catalogue made here lives for this
// call only, and the result is already text when it ends.
std::string CatalogueRoutes::songPageJson(const DemoCatalogue& catalogue, const std::vector<const DemoSong*>& songs,
                                          const httplib::Request& req)
{
    return Catalogue(catalogue).songPage(songs, req).str();
}

void CatalogueRoutes::install(DemoRouter& router, const DemoCatalogue& catalogue)
{
    // Each handler keeps a copy of this pointer, so the Catalogue lives as long as the last
    // handler that uses it.
    const auto c = std::make_shared<const Catalogue>(catalogue);
    installLibrary(router, c);
    installRanking(router, c);
    installSingers(router, c);
    installSearch(router, c);
    installVideos(router, c);
    installHome(router, c);
    installRadio(router, c);
}
