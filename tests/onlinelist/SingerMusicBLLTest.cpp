/*
 * Checks how the singer lookups for songs, albums and music videos turn a server's answer into a
 * list or an exception. The fixture routes the "singerlib" key to two paths of the fake service,
 * so a test can count how often the second was asked. Each table row gives both replies, and
 * outcome() flattens titles or exception into one string to compare. The rows share one request
 * log, cleared before each, so what is left after the loop belongs to the last row.
 */
#include "CatalogueServiceTest.h"

#include "onlinelist/SingerMusicBLL.h"
#include "settings/BaseException.h"
#include "settings/HttpException.h"

namespace {

const QByteArray kSongs = R"({"status":1,"recordcount":1,"data":[{"filename":"甲 - 歌","hash":"AB","timelength":200}]})";
const QByteArray kAlbums = R"({"status":1,"data":[{"albumid":7,"albumname":"专辑"}]})";
const QByteArray kMvs = R"({"status":1,"data":[{"filename":"甲 - MV","hash":"CD"}]})";
const QByteArray kEmpty = R"({"status":1,"data":[]})";
const QByteArray kRefused = R"({"status":0,"error":"busy","data":[]})";

// Pages of a singer, each kind asked of the list address and, when that answer is no good, once
// of the origin.
class SingerPages : public CatalogueServiceTest {
protected:
    void SetUp() override
    {
        CatalogueServiceTest::SetUp();
        // The lambdas hold base by value because they outlive SetUp, where a reference would
        // dangle. They are passed by position: the second gives the list address, the fourth the
        // origin's.
        const QString base = service.baseUrl();
        CatalogueConfig::setServerConfig({
            [] { return true; },
            [base](const QString& k) { return k == "singerlib" ? base + "/cdn/singer.php" : QString(); },
            [](const QString&) { return QString(); },
            [base](const QString& k) { return k == "singerlib" ? base + "/src/singer.php" : QString(); },
        });
    }

    // The answer of the call (the titles it gave), or the exception's text and code.
    template <class Call> QString outcome(Call call)
    {
        // The exception becomes text inside the callable, so just a string has to come out of
        // offMain. An empty list joins to "", which no failure can give, as those texts start with
        // "http" or "base".
        return offMain([call]() -> QString {
            try {
                return call().join(QLatin1Char('|'));
            } catch (const HttpException& e) {
                // This handler stands before the general one because the first match wins; the
                // prefix then tells the two apart.
                return QStringLiteral("http %1 %2").arg(e.reason()).arg(qint32(e.errorCode()));
            } catch (const BaseException& e) {
                return QStringLiteral("base %1 %2").arg(e.reason()).arg(qint32(e.errorCode()));
            }
        });
    }
};

} // namespace

TEST_F(SingerPages, EachKindTriesTheOriginOnceAndThrowsWhatFailed)
{
    const SingerMusicBLL bll;
    const auto songs = [&bll] {
        QStringList names;
        for (const auto& s : bll.getMusicWithSingerId(77, 2))
            names << s->fileName();
        return names;
    };
    const auto albums = [&bll] {
        QStringList names;
        for (const auto& a : bll.getAlbumWithSingerId(77, 2))
            names << a->albumName;
        return names;
    };
    const auto mvs = [&bll] {
        QStringList names;
        for (const auto& m : bll.getMvWithSingerId(77, 2, QStringLiteral("甲")))
            names << m->filename;
        return names;
    };
    // std::function gives the three differently typed lambdas one field type. In the song rows an
    // empty or refused first answer costs one request to the origin, whose own empty page is
    // final, while the 404 throws with srcAsked at 0.
    const struct {
        const char* name;
        std::function<QStringList()> call;
        QString cdnPath, srcPath;
        FakeService::Reply cdn, src;
        QString expected;
        int srcAsked;
    } cases[] = {
        {"songs from the list address", songs, "/cdn/singer.php", "/src/singer.php", FakeService::Reply::json(kSongs),
         FakeService::Reply::json(kEmpty), "甲 - 歌", 0},
        {"songs: an empty page is asked of the origin", songs, "/cdn/singer.php", "/src/singer.php",
         FakeService::Reply::json(kEmpty), FakeService::Reply::json(kSongs), "甲 - 歌", 1},
        {"songs: the origin refuses too", songs, "/cdn/singer.php", "/src/singer.php",
         FakeService::Reply::json(kRefused), FakeService::Reply::json(kRefused), "base server error -2", 1},
        {"songs: the origin's empty page is an answer", songs, "/cdn/singer.php", "/src/singer.php",
         FakeService::Reply::json(kEmpty), FakeService::Reply::json(kEmpty), "", 1},
        {"songs: a transport failure throws at once", songs, "/cdn/singer.php", "/src/singer.php",
         FakeService::Reply::text("gone", 404), FakeService::Reply::json(kSongs), "http net error -1", 0},
        {"albums: a refusal is asked of the origin", albums, "/cdn/singer.php", "/src/singer.php",
         FakeService::Reply::json(kRefused), FakeService::Reply::json(kAlbums), "专辑", 1},
        {"albums: unreadable twice", albums, "/cdn/singer.php", "/src/singer.php", FakeService::Reply::text("<html>"),
         FakeService::Reply::text("<html>"), "base server error -2", 1},
        {"music videos, asked twice at one address", mvs, "/new/app/i/mv.php", "/new/app/i/mv.php",
         FakeService::Reply::json(kMvs), FakeService::Reply::json(kMvs), "甲 - MV", 0},
        {"music videos refused", mvs, "/new/app/i/mv.php", "/new/app/i/mv.php", FakeService::Reply::json(kRefused),
         FakeService::Reply::json(kRefused), "base server error -2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearLog();
        service.route("GET", c.cdnPath, c.cdn);
        if (c.srcPath != c.cdnPath)
            service.route("GET", c.srcPath, c.src);
        EXPECT_EQ(outcome(c.call), c.expected);
        // With one path for both requests they can't be told apart, so srcAsked goes unchecked for
        // music videos.
        if (c.srcPath != c.cdnPath) {
            EXPECT_EQ(service.requestCount(c.srcPath), c.srcAsked);
        }
    }
    // The log holds the refused music video row here. The page size of 20 is not passed by the
    // test, so it comes from the lookup itself.
    const FakeService::Request asked = service.requestsTo("/new/app/i/mv.php").constFirst();
    EXPECT_EQ(asked.query.value("singerid"), "77");
    EXPECT_EQ(asked.query.value("page"), "2");
    EXPECT_EQ(asked.query.value("pagesize"), "20");
    EXPECT_TRUE(asked.headers.value("user-agent").endsWith(QStringLiteral("-Artist")));
    EXPECT_EQ(service.requestsTo("/new/app/i/mv.php").size(), 2) << "a refused page is asked twice";
}
