/*
 * Builds eighteen songs from one small table and answers catalogue requests from them. answer()
 * picks a handler by path, most handlers pick a reply by the numeric "cmd" parameter, and an empty
 * optional tells the caller that nothing fits. Song lists are filtered by songsWhere(), cut to a
 * page by songPage() and written by songObject(), then wrapped by ok() and json(). The constructor
 * fills m_songs and the handlers, all const, only read it. Several of them depend on its order: by
 * singer, then by album.
 */
#include "DemoCatalogue.h"

#include "DemoPictures.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

// titles[0..2] belong to albums[0] and titles[3..5] to albums[1]; position alone decides it. The
// sizes 6 and 2 return as plain numbers in the constructor, singers() and search(), and must
// change together with these arrays.
struct SingerRow {
    int id;
    const char* name;
    int classID;
    int tagID;
    const char* albums[2];
    const char* titles[6];
};

// The whole catalogue grows from this table: three singers, two albums of three songs each.
const SingerRow kSingers[] = {
    {1001, "林一舟", 1, 11, {"远行", "灯塔"},
        {"北方的风", "慢车", "旧城门", "灯塔下", "海的另一边", "回声"}},
    {1002, "Mara Quill", 2, 12, {"Paper Moons", "Low Tide"},
        {"Paper Moons", "Glass Harbour", "Slow Parade", "Low Tide", "Cinder Road", "Quiet Hours"}},
    {1003, "苏晚晴", 3, 11, {"晴天日记", "夜航"},
        {"晴天日记", "橘子汽水", "小雨点", "夜航", "星光列车", "晚安"}},
};

// The keys are the classID values of kSingers. QMap iterates in key order, so the classes are
// listed as 1, 2, 3.
const QMap<int, QString> kSingerClasses = {{1, "华语男歌手"}, {2, "欧美女歌手"}, {3, "华语女歌手"}};
// No row of kSingers carries this tag. Membership follows from a song's length through relaxed(),
// so a song can be under its own tag and this one at once.
const int kRelaxedTag = 21;

// The digits come out in lower case; the song and video hashes add toUpper().
QString md5Hex(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// toInt() clears its flag for a missing, empty, non-numeric or too large value, and the fallback
// is used. An id that falls back to 0 matches no singer, album or tag of the table.
int intParam(const QMap<QString, QString>& p, const char* key, int fallback = 0)
{
    bool ok = false;
    const int v = p.value(key).toInt(&ok);
    return ok ? v : fallback;
}

// The flag only marks the reply: the body stays plain here, and the sender has to compress it.
DemoCatalogue::Reply json(const QJsonObject& o, bool gzip = false)
{
    return {
        QJsonDocument(o).toJson(QJsonDocument::Compact), "application/json; charset=utf-8", gzip};
}

// recordCount is the total before paging. A negative value means that data is the whole list and
// its own size counts; 0 is kept as a real total, hence the default of -1.
QJsonObject ok(const QJsonArray& data = {}, int recordCount = -1)
{
    QJsonObject o{{"status", 1}, {"error", ""}, {"data", data}};
    o["recordcount"] = recordCount < 0 ? data.size() : recordCount;
    return o;
}

// With the lengths the constructor gives, nine of the eighteen songs fall under this limit.
bool relaxed(const DemoCatalogue::Song& s)
{
    return s.seconds < 200;
}

} // namespace

// The paths appended to m_base begin with a slash, so publicBase must not end in one. index runs
// on across singers while i restarts for each, which varies length and bitrate over the whole
// catalogue.
DemoCatalogue::DemoCatalogue(const QString& publicBase) : m_base(publicBase)
{
    int index = 0;
    for (const SingerRow& row : kSingers) {
        for (int i = 0; i < 6; ++i, ++index) {
            Song s;
            s.singer = QString::fromUtf8(row.name);
            s.title = QString::fromUtf8(row.titles[i]);
            s.album = QString::fromUtf8(row.albums[i / 3]);
            s.singerID = row.id;
            // Gives each singer two ids in a row: 1001 gets 2001 and 2002, 1002 gets 2003 and
            // 2004, 1003 gets 2005 and 2006.
            s.albumID = 2000 + (row.id - 1000) * 2 - 1 + i / 3;
            s.tagID = row.tagID;
            // Spreads the lengths over 150 to 269 seconds without randomness: index 3 gives 111
            // and so 261, index 4 gives 148 % 120 = 28 and so 178. 37 and 120 share no factor, so
            // no two of the eighteen songs are equally long.
            s.seconds = 150 + (index * 37) % 120;
            s.bitrate = index % 4 == 0 ? 320 : 128;
            // Depends on the title alone, so titles in the table must stay distinct or two songs
            // would share a hash.
            s.hash = md5Hex(QStringLiteral("demo-song:") + s.title).toUpper();
            m_songs.append(s);
        }
    }
}

// Ties the song, video and tracker replies together: each takes the hash from here, so the values
// agree.
QString DemoCatalogue::mvHash() const
{
    return md5Hex(QStringLiteral("demo-mv")).toUpper();
}

// Keys can share an address because the handler there tells requests apart by "cmd". The radio
// entry ends in a slash: it is a prefix, and answer() takes the paths below it.
QMap<QString, QString> DemoCatalogue::configEntries() const
{
    return {{"musiclib", m_base + "/new/app/i/quku.php"},
        {"songlist", m_base + "/new/app/i/vivir.php"},
        {"billlist", m_base + "/new/app/i/vivir.php"},
        {"singerlib", m_base + "/new/app/i/singer.php"}, {"banner", m_base + "/new/app/i/tool.php"},
        {"songsinger", m_base + "/new/app/i/search.php"},
        {"topkeyword", m_base + "/new/app/i/keyword.php"}, {"radio", m_base + "/fm/app/i/"},
        {"singerimg", m_base + "/new/app/i/vivir.php"}};
}

// Only builds the address. answer() draws the picture on request from the last path segment,
// ".png" included, so a new name needs no registration.
QString DemoCatalogue::picture(const QString& name) const
{
    return m_base + QStringLiteral("/demo-img/") + name + QStringLiteral(".png");
}

// The casts to qint64 are needed because QJsonValue has no constructor for quint32 and the
// conversion would be ambiguous. A song of 150 seconds at 320 has the size 150 * 320 * 125 =
// 6000000.
QJsonObject DemoCatalogue::songObject(const Song& s) const
{
    return {{"filename", s.fileName()}, {"hash", s.hash}, {"size", qint64(s.size())},
        {"m4asize", 0}, {"bitrate", s.bitrate}, {"extname", "mp3"}, {"timelength", s.seconds},
        {"owner", 1}, {"feetype", 0}, {"mvhash", s.singerID == 1001 ? mvHash() : QString()},
        {"320hash", s.bitrate == 320 ? s.hash : QString()},
        {"320size", s.bitrate == 320 ? qint64(s.size()) : 0}};
}

// Page and page size are raised to at least 1. Of 18 songs, page 2 with size 5 holds songs 5 to 9,
// counted from 0, and reports 18 records; a page past the end is empty but reports the same total.
QJsonObject DemoCatalogue::songPage(const QList<Song>& songs, const QMap<QString, QString>& p) const
{
    const int size = qMax(1, intParam(p, "pagesize", 20));
    const int page = qMax(1, intParam(p, "page", 1));
    QJsonArray data;
    // The cast comes before the multiplication, so on 64-bit builds a large page number times a
    // large size does not overflow int.
    for (qsizetype i = qsizetype(page - 1) * size; i < songs.size() && data.size() < size; ++i)
        data.append(songObject(songs[i]));
    return ok(data, int(songs.size()));
}

// Returns copies in catalogue order. The album lists need that order to notice a change of album,
// and search() needs it to judge by the first hit.
QList<DemoCatalogue::Song> DemoCatalogue::songsWhere(
    const std::function<bool(const Song&)>& keep) const
{
    QList<Song> out;
    for (const Song& s : m_songs) {
        if (keep(s))
            out.append(s);
    }
    return out;
}

// An empty result means that no branch takes the path or that the handler does not know the cmd;
// the caller cannot tell which.
std::optional<DemoCatalogue::Reply> DemoCatalogue::answer(
    const QString& method, const QString& path, const QMap<QString, QString>& params) const
{
    if (path == "/new/app/i/quku.php")
        return library(params);
    if (path == "/new/app/i/vivir.php")
        return songList(params);
    if (path == "/new/app/i/singer.php")
        return singers(params);
    if (path == "/new/app/i/search.php")
        return search(params);
    if (path == "/new/app/i/mv.php")
        return videos(params);
    if (path == "/new/app/i/tool.php" && params.value("cmd") == "512")
        return banners();
    if (path == "/new/app/i/keyword.php")
        return keywords(params);
    if (path.startsWith("/interface/index/"))
        return tracker();
    if (path.startsWith("/home/index/")) {
        const QString marker = QStringLiteral("singername=");
        const qsizetype at = path.indexOf(marker);
        // The name is cut at the first literal "&" and decoded only afterwards:
        // "singername=A%26B&x=1" gives "A&B", where decoding first would leave "A". Without the
        // marker the name is empty and still gets an image list.
        const QString rest = at < 0 ? QString() : path.mid(at + marker.size());
        return singerImages(QUrl::fromPercentEncoding(rest.section(u'&', 0, 0).toUtf8()));
    }
    if (path.startsWith("/fm/app/i/") && (method == "GET" || method == "POST"))
        return radio(path, params);
    for (const char* prefix : {"/demo-img/", "/fmlogo/145/", "/singerimg/softimage/"}) {
        if (path.startsWith(prefix))
            return Reply{DemoPictures::png(path.section(u'/', -1)), "image/png", false};
    }
    return std::nullopt;
}

std::optional<DemoCatalogue::Reply> DemoCatalogue::library(const QMap<QString, QString>& p) const
{
    const int cmd = intParam(p, "cmd");
    const int tag = intParam(p, "tagid");
    // The first test covers the stored tags, the second the one computed from the length.
    auto inTag
        = [tag](const Song& s) { return s.tagID == tag || (tag == kRelaxedTag && relaxed(s)); };
    auto subtag = [this](int id, const char* name) {
        return QJsonObject{
            {"tagid", id}, {"tagname", name}, {"imgurl", picture(QString("tag%1").arg(id))}};
    };
    switch (cmd) {
    case 100:
        return json(ok({QJsonObject{{"tagid", 1}, {"tagname", "流行"},
                            {"subtag", QJsonArray{subtag(11, "华语流行"), subtag(12, "欧美流行")}}},
            QJsonObject{{"tagid", 2}, {"tagname", "心情"},
                {"subtag", QJsonArray{subtag(kRelaxedTag, "轻松")}}}}));
    case 101:
        return json(songPage(songsWhere(inTag), p));
    case 102: {
        QJsonArray albums;
        for (const Song& s : songsWhere(inTag)) {
            // Songs of one album stay adjacent after filtering, so comparing with the last entry
            // lists each album once. For tag 21, songs 0 and 1 are both of album 2001 and add one
            // entry.
            if (albums.isEmpty() || albums.last().toObject().value("albumid").toInt() != s.albumID)
                albums.append(QJsonObject{{"albumid", s.albumID}, {"albumname", s.album},
                    {"singer", s.singer}, {"publishtime", "2012-05-01"},
                    {"imgurl", picture(s.album)},
                    {"description", s.singer + "的专辑《" + s.album + "》"}});
        }
        return json(ok(albums));
    }
    // The collection id carries its tag: tag 11 becomes 311, and cmd 105 takes the 300 off again.
    // Both places must use the same number.
    case 103:
        return json(ok({QJsonObject{{"cid", 300 + tag}, {"cname", QString("精选 %1").arg(tag)},
            {"singer", "群星"}, {"publishtime", "2012-06-01"},
            {"imgurl", picture(QString("collection%1").arg(tag))}, {"description", "本类精选"}}}));
    case 105: {
        // A missing cid becomes -300 and matches no song. The test below repeats inTag, which is
        // bound to "tagid" and cannot serve here.
        const int cid = intParam(p, "cid") - 300;
        return json(songPage(songsWhere([cid](const Song& s) {
            return s.tagID == cid || (cid == kRelaxedTag && relaxed(s));
        }),
            p));
    }
    case 104: {
        const int album = intParam(p, "albumid");
        return json(songPage(songsWhere([album](const Song& s) { return s.albumID == album; }), p));
    }
    case 106:
        return json(ok({QJsonObject{{"cid", 501}, {"ctype", 1}, {"cname", "午后轻音乐"},
                            {"singer", "群星"}, {"publishtime", "2012-07-01"},
                            {"imgurl", picture("list501")}, {"description", "适合午后的轻松歌曲"}},
            QJsonObject{{"cid", 502}, {"ctype", 2}, {"cname", "华语新声"}, {"singer", "群星"},
                {"publishtime", "2012-07-02"}, {"imgurl", picture("list502")},
                {"description", "华语新歌"}}}));
    case 107: {
        // Takes the ids handed out by cmd 106. One list goes by length and the other by tag, so a
        // song can be in both; another id gives an empty page.
        const int cid = intParam(p, "cid");
        return json(songPage(songsWhere([cid](const Song& s) {
            return (cid == 501 && relaxed(s)) || (cid == 502 && s.tagID == 11);
        }),
            p));
    }
    case 108: {
        QJsonObject o = ok();
        const int cid = intParam(p, "cid");
        // An unknown cid still gets status 1, only with an empty name.
        o["cname"] = cid == 501 ? "午后轻音乐" : cid == 502 ? "华语新声" : "";
        o["singer"] = "群星";
        o["publishtime"] = "2012-07-01";
        o["imgurl"] = picture(QString("list%1").arg(cid));
        o["description"] = "歌单介绍";
        return json(o);
    }
    default:
        return std::nullopt;
    }
}

std::optional<DemoCatalogue::Reply> DemoCatalogue::songList(const QMap<QString, QString>& p) const
{
    switch (intParam(p, "cmd")) {
    case 100: {
        // "{size}" is sent as literal text. Whatever the client puts in its place, the picture
        // route draws something for the resulting name.
        QJsonObject o = ok({QJsonObject{{"cid", 31}, {"sign", 1}, {"cnum", 10}, {"singer", "群星"},
                                {"cname", "新歌榜"}, {"mtime", "2012-08-01"},
                                {"imgurl", m_base + "/demo-img/rank31_{size}.png"},
                                {"description", "最新的歌"}},
            QJsonObject{{"cid", 32}, {"sign", 2}, {"cnum", 10}, {"singer", "群星"},
                {"cname", "热歌榜"}, {"mtime", "2012-08-01"},
                {"imgurl", m_base + "/demo-img/rank32_{size}.png"}, {"description", "最热的歌"}}});
        o["showtype"] = 1;
        return json(o);
    }
    case 101: {
        // Reordering works on a copy, because the other handlers need m_songs in its own order.
        QList<Song> ranked = m_songs;
        // List 31 is the catalogue backwards. Another or a missing cid sorts by length, longest
        // first: song 16 with 262 seconds, then song 3 with 261.
        if (intParam(p, "cid") == 31)
            std::reverse(ranked.begin(), ranked.end());
        else
            std::stable_sort(ranked.begin(), ranked.end(),
                [](const Song& a, const Song& b) { return a.seconds > b.seconds; });
        return json(songPage(ranked, p));
    }
    case 106:
        // The last six songs are those of the table's last singer.
        return json(songPage(m_songs.mid(m_songs.size() - 6), p));
    case 104: {
        const QString singer = p.value("singer");
        // The digest keeps the address plain ASCII whatever the name holds. The singer is not
        // looked up, so an unknown one gets an address too.
        return json(QJsonObject{{"status", 1}, {"url", picture("head-" + md5Hex(singer))}});
    }
    default:
        return std::nullopt;
    }
}

std::optional<DemoCatalogue::Reply> DemoCatalogue::singers(const QMap<QString, QString>& p) const
{
    const int id = intParam(p, "singerid");
    auto ofSinger = [id](const Song& s) { return s.singerID == id; };
    // The video count must agree with songObject() and videos(), which also give the video to
    // singer 1001.
    auto singerObject = [this](const SingerRow& r) {
        return QJsonObject{{"singerid", r.id}, {"singer", QString::fromUtf8(r.name)},
            {"imgurl", picture(QString("singer%1").arg(r.id))}, {"songcount", 6}, {"albumcount", 2},
            {"mvcount", r.id == 1001 ? 1 : 0}};
    };
    switch (intParam(p, "cmd")) {
    case 100: {
        QJsonArray classes;
        for (auto it = kSingerClasses.begin(); it != kSingerClasses.end(); ++it)
            classes.append(QJsonObject{{"classid", it.key()}, {"classname", it.value()},
                {"imgurl", m_base + QString("/demo-img/class%1_{size}.png").arg(it.key())}});
        return json(ok(classes));
    }
    case 101: {
        QJsonArray list;
        for (const SingerRow& r : kSingers) {
            if (r.classID == intParam(p, "classid"))
                list.append(singerObject(r));
        }
        return json(ok(list));
    }
    case 102:
        for (const SingerRow& r : kSingers) {
            if (r.id == id)
                return json(QJsonObject{{"status", 1}, {"singer", QString::fromUtf8(r.name)},
                    {"description", QString::fromUtf8(r.name) + "，演示曲库中的歌手。"}});
        }
        // Reached when no row matched. This is a regular reply with status 0, unlike the empty
        // result for an unknown cmd.
        return json(QJsonObject{{"status", 0}, {"error", "no such singer"}});
    case 103:
        return json(songPage(songsWhere(ofSinger), p));
    case 104: {
        QJsonArray albums;
        for (const Song& s : songsWhere(ofSinger)) {
            // Relies on adjacent albums as library() does; singer 1001 yields 2001 and 2002.
            if (albums.isEmpty() || albums.last().toObject().value("albumid").toInt() != s.albumID)
                albums.append(QJsonObject{{"albumid", s.albumID}, {"albumname", s.album},
                    {"singer", s.singer}, {"publishtime", "2012-05-01"},
                    {"imgurl", picture(s.album)}, {"description", "专辑《" + s.album + "》"}});
        }
        return json(ok(albums));
    }
    case 106: {
        QJsonArray found;
        for (const SingerRow& r : kSingers) {
            // contains() is true for an empty string, so a missing keyword lists every singer.
            if (QString::fromUtf8(r.name).contains(p.value("keyword"), Qt::CaseInsensitive))
                found.append(singerObject(r));
        }
        return json(ok(found));
    }
    case 107: {
        QStringList names;
        for (const SingerRow& r : kSingers)
            names << QString::fromUtf8(r.name);
        // One name per line as plain text, not JSON.
        return Reply{names.join(u'\n').toUtf8(), "text/plain; charset=utf-8", false};
    }
    default:
        return std::nullopt;
    }
}

std::optional<DemoCatalogue::Reply> DemoCatalogue::search(const QMap<QString, QString>& p) const
{
    const QString keyword = p.value("keyword");
    const QList<Song> found = songsWhere([&keyword](const Song& s) {
        // fileName() joins singer and title, so a singer's name finds all six of their songs.
        // Without the check for an empty keyword, every song would match.
        return !keyword.isEmpty() && s.fileName().contains(keyword, Qt::CaseInsensitive);
    });
    // Singer 1001 leads m_songs, so if one of their songs matched, the first hit is theirs.
    const bool mvFound = !found.isEmpty() && found.first().singerID == 1001;
    const int cmd = intParam(p, "cmd");
    if (cmd == 300) {
        QJsonObject o = ok();
        // Puts an object of counts where ok() left an empty array; "recordcount" stays 0.
        o["data"] = QJsonObject{{"songcount", int(found.size())}, {"mvcount", mvFound ? 1 : 0},
            {"albumcount", 0}, {"specialcount", 0}};
        return json(o);
    }
    if (cmd != 304)
        return std::nullopt;
    QJsonObject o = songPage(found, p);
    // Renames the page's list. C++17 evaluates the right side of an assignment first, so "data" is
    // already gone when the new key is inserted.
    o["songdata"] = o.take("data");
    o["songcount"] = int(found.size());
    o["mvcount"] = mvFound ? 1 : 0;
    QJsonArray singerRows;
    for (const SingerRow& r : kSingers) {
        if (!keyword.isEmpty() && QString::fromUtf8(r.name).contains(keyword, Qt::CaseInsensitive))
            singerRows.append(QJsonObject{{"singerid", r.id}, {"singer", QString::fromUtf8(r.name)},
                {"albumcount", 2}, {"songcount", 6}});
    }
    o["singerdata"] = singerRows;
    return json(o);
}

std::optional<DemoCatalogue::Reply> DemoCatalogue::videos(const QMap<QString, QString>& p) const
{
    const QJsonObject mv{{"imgurl", picture("mv-" + mvHash())}, {"singer", "林一舟"},
        {"filename", "林一舟 - 北方的风"}, {"hash", mvHash()}, {"publishtime", "2012-09-01"},
        {"description", "演示音乐视频"}};
    switch (intParam(p, "cmd")) {
    case 100: {
        const int cls = intParam(p, "classid");
        return json(ok(cls == 1 || cls == 4 ? QJsonArray{mv} : QJsonArray{}));
    }
    case 103:
        return json(ok(intParam(p, "singerid") == 1001 ? QJsonArray{mv} : QJsonArray{}));
    case 102:
        // Sends the picture itself, 156 pixels wide, instead of an address. The hash only seeds
        // the drawing and is not compared with mvHash().
        return Reply{DemoPictures::png("mv-" + p.value("hash"), 156), "image/png", false};
    default:
        return std::nullopt;
    }
}

// Takes no parameters, so each path under "/interface/index/" gets the same video.
DemoCatalogue::Reply DemoCatalogue::tracker() const
{
    const QJsonObject sd{{"hash", mvHash()}, {"filesize", 1048576}, {"timelength", 180},
        {"bitrate", 800}, {"downurl", m_base + "/demo-mv/" + mvHash() + ".mp4"}};
    return json(QJsonObject{{"status", 1}, {"error", ""}, {"imgurl", picture("mv-" + mvHash())},
        {"singer", "林一舟"}, {"songname", "北方的风"}, {"track", 1}, {"type", 1},
        {"mvdata", QJsonObject{{"sd", sd}}}});
}

std::optional<DemoCatalogue::Reply> DemoCatalogue::radio(
    const QString& path, const QMap<QString, QString>& p) const
{
    const QJsonArray stations{QJsonObject{{"fmid", 7}, {"fmname", "演示电台"}, {"classid", 1},
        {"classname", "心情"}, {"fmtype", 1}, {"heat", 100}, {"imgurl", "demo7.png"},
        {"description", "轻松的歌"}, {"isnew", 1}, {"addtime", "2012-10-01"}}};
    const int cmd = intParam(p, "cmd");
    // cmd 5 works on any path below the prefix, cmd 8 only where the path ends in "index.php".
    if (cmd == 5 || (path.endsWith("index.php") && cmd == 8))
        return json(ok(stations), true);
    if (cmd != 1)
        return std::nullopt;
    const int count = qBound(1, intParam(p, "size", 8), 50);
    // A negative offset must not get through: % keeps the sign and would index before the list.
    const int offset = qMax(0, intParam(p, "offset0"));
    QJsonArray songs;
    for (int i = 0; i < count; ++i) {
        // The playlist wraps around. Offset 15 with size 8 gives songs 15 to 17 and then 0 to 4,
        // and the reply returns "23"; the next request continues at 23 % 18 = 5.
        const Song& s = m_songs[(offset + i) % m_songs.size()];
        songs.append(QJsonObject{{"name", s.fileName()}, {"filename", s.fileName()},
            {"hash", s.hash}, {"size", qint64(s.size())}, {"ext", "mp3"}, {"time", s.seconds},
            {"bitrate", s.bitrate}, {"m4asize", 0}});
    }
    return json(ok({QJsonObject{{"fmid", intParam(p, "fmid0")}, {"fmtype", intParam(p, "fmtype0")},
        {"offset", QString::number(offset + count)}, {"songs", songs}}}));
}

std::optional<DemoCatalogue::Reply> DemoCatalogue::keywords(const QMap<QString, QString>& p) const
{
    const int cmd = intParam(p, "cmd");
    QJsonArray data;
    if (cmd == 301) {
        // Steps of three land on the first song of each album: 0, 3, 6, 9, 12 and 15.
        for (qsizetype i = 0; i < m_songs.size(); i += 3)
            data.append(QJsonObject{{"keyword", m_songs[i].title}});
        QJsonObject o = ok(data);
        o["gamedata"] = QJsonArray{};
        return json(o);
    }
    if (cmd != 302)
        return std::nullopt;
    const QString typed = p.value("keyword");
    for (const Song& s : m_songs) {
        // Typing part of a singer's name also matches, but the suggestion is the song's title.
        if (!typed.isEmpty() && s.fileName().contains(typed, Qt::CaseInsensitive))
            data.append(QJsonObject{{"keyword", s.title}, {"searchcount", 10}, {"songcount", 1}});
    }
    return json(ok(data), true);
}

DemoCatalogue::Reply DemoCatalogue::banners() const
{
    // The first banner's "extra" repeats list 501 as library() describes it for cmd 106, so a
    // change there belongs here too.
    return json(ok({QJsonObject{{"action", 1}, {"publishtime", "2012-11-01"},
                        {"bannerurl", picture("banner1")}, {"description", "午后轻音乐"},
                        {"extra",
                            QJsonObject{{"cid", 501}, {"ctype", 1}, {"cname", "午后轻音乐"},
                                {"singer", "群星"}, {"publishtime", "2012-07-01"},
                                {"imgurl", picture("list501")}}}},
        QJsonObject{{"action", 2}, {"publishtime", "2012-11-02"}, {"bannerurl", picture("banner2")},
            {"description", "演示站点"}, {"extra", QJsonObject{{"href", m_base + "/"}}}}}));
}

DemoCatalogue::Reply DemoCatalogue::singerImages(const QString& singer) const
{
    // The file names follow from the singer's name alone, so a name gets the same two files each
    // time and needs no entry in the table.
    const QString name = md5Hex(QStringLiteral("singer-image:") + singer);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Response><FileDir>";
    xml += (m_base + "/singerimg/").toUtf8() + "</FileDir><ImageInfos>";
    // The singer's name comes from the request, so it is escaped: a bare "&" or "<" would break
    // the XML.
    for (int i = 1; i <= 2; ++i)
        xml += "<ImageInfo><FileName>" + QString("%1_%2.png").arg(name).arg(i).toUtf8()
            + "</FileName><SingerName>" + singer.toHtmlEscaped().toUtf8()
            + "</SingerName></ImageInfo>";
    xml += "</ImageInfos></Response>";
    return {xml, "text/xml; charset=utf-8", false};
}
