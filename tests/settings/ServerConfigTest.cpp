#include "ServiceFixture.h"

#include "platform/AppBundle.h"
#include "platform/XmlMarkupBounds.h"
#include "settings/CDNXMLParser.h"
#include "settings/EnforceVersionUpdatePopWin.h"
#include "support/GrownReplies.h"
#include "support/LogCapture.h"
#include "support/OffMain.h"
#include "support/EmptyBundle.h"

#include "HeldRead.h"
#include "ProbeConfig.h"

#include <QDeadlineTimer>
#include <QDir>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using ServiceRoutes::document;

// The document grown to bytes by entries nobody asks for, as the demo service grows its own.
QByteArray grown(const QByteArray& doc, qint64 bytes)
{
    return QByteArray::fromStdString(ProbeConfig::grown(doc.toStdString(), std::size_t(bytes)));
}

// A document with a document type: a line alone, read as before, or declarations of its own
// (an entity referenced in the text, as the demo service serves it for a probe, an element, an
// empty internal subset), refused before a reference is expanded; and one whose root has as many
// attributes as a reader takes, or one more (as the demo service serves it for a probe, larger),
// refused before the reader compares them; and the demo service's namespace shapes: each of many
// entries declaring the default namespace again, read as before, and declarations nested one
// deeper than a reader takes, refused.
struct Typed {
    const char* name;
    QByteArray doc;
    bool refused;
};

QByteArray withAttributes(const QByteArray& doc, int count)
{
    return QByteArray::fromStdString(ProbeConfig::withAttributes(doc.toStdString(), std::size_t(count)));
}

QList<Typed> typed(const QByteArray& doc)
{
    return {
        {"a document type line", "<!DOCTYPE config SYSTEM \"config.dtd\">" + doc, false},
        {"an entity", QByteArray::fromStdString(ProbeConfig::withEntity(doc.toStdString(), 8, 3)), true},
        {"an element", "<!DOCTYPE config [<!ELEMENT config ANY>]>" + doc, true},
        {"an empty internal subset", "<!DOCTYPE config [ ]>" + doc, true},
        {"attributes up to the bound", withAttributes(doc, platform::XmlMarkupBounds::kMaxAttributes), false},
        {"attributes past the bound", withAttributes(doc, platform::XmlMarkupBounds::kMaxAttributes + 1), true},
        {"the default namespace again on each of many entries",
         QByteArray::fromStdString(ProbeConfig::withEntryNamespaces(grown(doc, 8192).toStdString())), false},
        {"namespaces nested past the bound",
         QByteArray::fromStdString(ProbeConfig::withNestedNamespaces(
             doc.toStdString(), std::size_t(platform::XmlMarkupBounds::kMaxNamespacesInScope + 1))),
         true},
    };
}

TEST(ServerConfigParser, LeafElementsBecomeEntries)
{
    const auto parsed = CDNXMLParser::initWithData(
        "<config><status>1</status><songurl cdn=\"A\" src=\"B\">U</songurl>"
        "<plain>&lt;![CDATA[x]]&gt;</plain><real><![CDATA[歌 ]]></real><group><inner>i</inner></group>"
        "<dup>first</dup><dup>last</dup><empty/></config>");
    ASSERT_TRUE(parsed);
    const CdnTable& table = parsed->allUrlDict();
    EXPECT_EQ(table.value("songurl").var, QStringLiteral("U"));
    EXPECT_EQ(table.value("songurl").cdnDict.value("cdn"), QStringLiteral("A"));
    EXPECT_EQ(table.value("songurl").cdnDict.value("src"), QStringLiteral("B"));
    EXPECT_EQ(table.value("plain").var, QStringLiteral("x"));
    EXPECT_EQ(table.value("real").var, QStringLiteral("歌 "));
    EXPECT_EQ(table.value("inner").var, QStringLiteral("i"));
    EXPECT_EQ(table.value("dup").var, QStringLiteral("last"));
    EXPECT_TRUE(table.contains("empty"));
    EXPECT_TRUE(table.value("empty").var.isEmpty());
    for (const char* dropped : {"config", "group"})
        EXPECT_FALSE(table.contains(dropped)) << dropped;
}

TEST(ServerConfigParser, MalformedDocumentsGiveNothing)
{
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("<a><b></a>"), QByteArray("plain text"), QByteArray("<a>unclosed")}) {
        bool refused = true;
        EXPECT_FALSE(CDNXMLParser::initWithData(bad, &refused)) << bad.constData();
        EXPECT_FALSE(refused) << bad.constData();
    }
}

TEST(ServerConfigParser, DocumentTypesThatDeclareAnythingAreRefused)
{
    for (const Typed& c : typed(document(3, "<songurl>u</songurl>"))) {
        SCOPED_TRACE(c.name);
        bool refused = false;
        const auto parsed = CDNXMLParser::initWithData(c.doc, &refused);
        EXPECT_EQ(bool(parsed), !c.refused);
        EXPECT_EQ(refused, c.refused);
        if (parsed) {
            EXPECT_EQ(parsed->allUrlDict().value("songurl").var, QStringLiteral("u"));
        }
    }
}

// Text cut into pieces by comments is gathered whole, as the probe's document cuts it.
TEST(ServerConfigParser, TextInManyPiecesIsGatheredWhole)
{
    const QByteArray doc = QByteArray::fromStdString(
        ProbeConfig::withCommentedText(document(3, "<songurl>u</songurl>").toStdString(), 20000));
    const auto parsed = CDNXMLParser::initWithData(doc);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->allUrlDict().value("commented").var, QString(20000, QLatin1Char('x')));
    EXPECT_EQ(parsed->allUrlDict().value("songurl").var, QStringLiteral("u"));
}

class ServerConfig : public ServiceTest {
protected:
    QString cachePath() const { return home.file("Documents/config.xml"); }
    void cache(const QByteArray& doc) { ASSERT_TRUE(ServiceRoutes::writeFile(cachePath(), doc)); }
    std::shared_ptr<CdnProtocol> config() { return CdnProtocol::cndprotocol(); }
    // The start-up sequence, on a worker thread as at start-up.
    bool startUp()
    {
        bool available = false;
        std::thread worker([&] {
            config()->LoclCDNConfigVer();
            config()->CDNConfigVer();
            available = config()->CDNConfigPath();
        });
        worker.join();
        return available;
    }
};

TEST_F(ServerConfig, LookupsAnswerOnlyForAValidDocument)
{
    struct Case {
        QByteArray status;
        bool answers;
    };
    for (const Case& c : QList<Case>{{"1", true}, {" 1", false}, {"0", false}, {"", false}}) {
        SCOPED_TRACE(c.status.constData());
        CdnProtocol::reset();
        cache("<c><status>" + c.status + "</status><songurl cdn=\"A\" src=\"B\">U</songurl></c>");
        EXPECT_EQ(config()->LoclCDNConfigVer(), 0);
        EXPECT_EQ(config()->getValueForKey("songurl").isNull(), !c.answers);
        EXPECT_EQ(config()->getcdnUrlForKey("songurl"), c.answers ? QStringLiteral("A") : QString());
        EXPECT_EQ(config()->getsrcUrlForKey("songurl"), c.answers ? QStringLiteral("B") : QString());
    }
    EXPECT_TRUE(config()->getValueForKey("absent").isNull());
    EXPECT_TRUE(config()->getcdnUrlForKey("status").isNull()) << "no attributes";
}

TEST_F(ServerConfig, NewerAnnouncedVersionIsDownloadedAndCached)
{
    struct Case {
        int announced;
        int downloads;
        QString songurl;
        qint64 servedBytes; // 0: as it is
    };
    const QList<Case> cases = {
        {12, 0, QStringLiteral("old"), 0},
        {13, 1, QStringLiteral("new"), 0},
        {13, 1, QStringLiteral("new"), CdnProtocol::kMaxDocumentBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.announced << " " << c.servedBytes);
        CdnProtocol::reset();
        service.clearLog();
        const QByteArray cached = document(12, "<songurl>old</songurl>");
        const QByteArray served = grown(document(13, "<songurl>new</songurl>"), c.servedBytes);
        cache(cached);
        ServiceRoutes::configuration(service, c.announced, served);

        EXPECT_TRUE(startUp());
        EXPECT_EQ(ServiceRoutes::configRequests(service, "601"), c.downloads);
        EXPECT_EQ(config()->getValueForKey("songurl"), c.songurl);
        EXPECT_EQ(config()->LoclCDNConfigVer(), c.announced);
        EXPECT_EQ(config()->CDNConfigVer(), c.announced);
        EXPECT_EQ(ServiceRoutes::readFile(cachePath()), c.downloads ? served : cached);
    }
    const auto asked = service.requestsTo(ServiceRoutes::kConfigPath);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].query.value("plat"), QStringLiteral("3"));
    EXPECT_EQ(asked[0].query.value("oem"), QStringLiteral("mubix"));
    EXPECT_EQ(asked[0].headers.value("user-agent"), QStringLiteral("IPad-1100-Config"));
    EXPECT_EQ(asked[1].query.value("clientver"), QStringLiteral("13"));
    EXPECT_EQ(asked[1].query.value("version"), QStringLiteral("1100"));
    EXPECT_TRUE(asked[1].query.contains("channel"));
    EXPECT_EQ(asked[1].headers.value("user-agent"), QStringLiteral("IPad-1100-Configure"));
}

TEST_F(ServerConfig, BadDownloadsNeverReplaceTheLastGoodCopy)
{
    struct Case {
        const char* name;
        QByteArray served;
        bool available;
        bool refused; // for good: not fetched again
    };
    QList<Case> cases = {
        {"no status 1", "<c><status>0</status><configversion>13</configversion><songurl>bad</songurl></c>", true, true},
        {"not well-formed", "<c><status>1</status>", false, false},
        {"larger than a document may be",
         grown(document(13, "<songurl>big</songurl>"), CdnProtocol::kMaxDocumentBytes + 1), true, true},
    };
    for (const Typed& t : typed(document(13, "<songurl>bad</songurl>"))) {
        if (t.refused)
            cases.append({t.name, t.doc, true, true});
    }
    const QByteArray good = document(12, "<songurl>good</songurl>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CdnProtocol::reset();
        service.clearLog();
        cache(good);
        ServiceRoutes::configuration(service, 13, c.served);

        EXPECT_EQ(startUp(), c.available);
        EXPECT_EQ(ServiceRoutes::readFile(cachePath()), good);
        EXPECT_EQ(config()->getValueForKey("songurl"), QStringLiteral("good"));
        EXPECT_EQ(config()->LoclCDNConfigVer(), 12);
    }
    // A refused document is not fetched again by every lookup.
    for (const Case& c : cases) {
        if (!c.refused)
            continue;
        SCOPED_TRACE(c.name);
        CdnProtocol::reset();
        service.clearLog();
        ServiceRoutes::configuration(service, 13, c.served);
        startUp();
        std::thread([this] { config()->getValueForKey("songurl", "default"); }).join();
        EXPECT_EQ(ServiceRoutes::configRequests(service, "601"), 1);
    }
}

// A cached document larger than a document may be is set aside unread and kept whole, and the
// application's own copy takes its place; so is one that declares a document type of its own,
// before anything is expanded. One up to the bound, with a document type line alone, is read as
// any other. Of the documents set aside, every start keeps only the latest.
TEST_F(ServerConfig, ACachedDocumentPastTheBoundOrDeclaringTypesGivesWayToTheApplicationsCopy)
{
    struct Case {
        const char* name;
        QByteArray cached;
        bool refused;
    };
    const QByteArray doc = document(12, "<songurl>cached</songurl>");
    QList<Case> cases = {
        {"at the bound", grown(doc, CdnProtocol::kMaxDocumentBytes), false},
        {"past the bound", grown(doc, CdnProtocol::kMaxDocumentBytes + 1), true},
    };
    for (const Typed& t : typed(doc))
        cases.append({t.name, t.doc, t.refused});
    const QByteArray bundled = ServiceRoutes::readFile(platform::AppBundle::resourcePath(QStringLiteral("config.xml")));
    const QDir documents(home.file("Documents"));
    // Left by earlier runs.
    QByteArray latest = "set aside last";
    for (const char* name : {"config.xml.refused-20200101-000000-000", "config.xml.refused-20200101-000000-000-2"})
        ASSERT_TRUE(ServiceRoutes::writeFile(documents.filePath(name), name));
    ASSERT_TRUE(ServiceRoutes::writeFile(documents.filePath("config.xml.refused-20200101-000000-000-3"), latest));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CdnProtocol::reset();
        service.route("GET", ServiceRoutes::kConfigPath, FakeService::Reply::text("", 500));
        cache(c.cached);

        EXPECT_TRUE(startUp());
        EXPECT_EQ(config()->getValueForKey("songurl"), c.refused ? service.url("/i/") : QStringLiteral("cached"));
        EXPECT_EQ(config()->LoclCDNConfigVer(), c.refused ? 0 : 12);
        EXPECT_EQ(ServiceRoutes::readFile(cachePath()), c.refused ? bundled : c.cached);
        if (c.refused)
            latest = c.cached;
        const QStringList aside = documents.entryList({"config.xml.refused-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(ServiceRoutes::readFile(documents.filePath(aside[0])), latest);
    }
}

// The threads that ask for the configuration at start-up share one parse of the cached file: one
// that asks while another reads it waits for that read and gets its table, not the default. A
// file that gave no table is not parsed again by every later question: a document put in its
// place afterwards is read by the next start, not by this one.
TEST_F(ServerConfig, TheCachedDocumentIsParsedOnceForEveryThreadThatAsks)
{
    service.route("GET", ServiceRoutes::kConfigPath, FakeService::Reply::text("", 500));
    std::future<QString> reader, asker;
    {
        cache(document(12, "<songurl>cached</songurl>"));
        HeldRead held(cachePath()); // goes before the futures wait, so no reader is left waiting
        const auto lookUp = [this] { return config()->getValueForKey("songurl", "default"); };
        reader = std::async(std::launch::async, lookUp);
        ASSERT_TRUE(held.waitForReader(kPatientWaitMs));
        // Another document takes the file's place: the reader reads the one it opened, and an
        // asker that read for itself would read the new one.
        const QString other = cachePath() + ".other";
        ASSERT_TRUE(ServiceRoutes::writeFile(other, document(12, "<songurl>other</songurl>")));
        ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(cachePath()).constData()), 0);
        asker = std::async(std::launch::async, lookUp);
        // The asker waits for the reader, so it cannot be done before the read goes on. One that
        // did not wait would be done within moments, with the other document; given them, it shows.
        asker.wait_for(std::chrono::milliseconds(200));
        held.release();
    }
    EXPECT_EQ(reader.get().toStdString(), "cached");
    EXPECT_EQ(asker.get().toStdString(), "cached") << "the asker did not wait for the read under way";

    CdnProtocol::reset();
    cache("<c><status>1</status><songurl>unclosed</songurl>");
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i)
        askers.emplace_back([this] { EXPECT_EQ(config()->getValueForKey("songurl", "default"), "default"); });
    EXPECT_FALSE(config()->CDNConfigPath());
    for (std::thread& t : askers)
        t.join();

    cache(document(12, "<songurl>cached</songurl>"));
    EXPECT_FALSE(config()->CDNConfigPath());
    EXPECT_EQ(config()->LoclCDNConfigVer(), 0);
    EXPECT_EQ(config()->getValueForKey("songurl", "default"), QStringLiteral("default"));

    CdnProtocol::reset();
    EXPECT_TRUE(startUp());
    EXPECT_EQ(config()->getValueForKey("songurl"), QStringLiteral("cached"));
}

// The application's own copy, put into the documents folder on first use, names the service's
// addresses as paths on its host: a start without the service finds them. At version 0 it gives
// way to the first document the service announces.
TEST_F(ServerConfig, AStartWithoutTheServiceFindsTheAddressesOfTheApplicationsCopy)
{
    service.route("GET", ServiceRoutes::kConfigPath, FakeService::Reply::text("", 500));
    ASSERT_FALSE(QFile::exists(cachePath()));
    EXPECT_TRUE(startUp());
    EXPECT_EQ(ServiceRoutes::readFile(cachePath()),
              ServiceRoutes::readFile(platform::AppBundle::resourcePath(QStringLiteral("config.xml"))));
    EXPECT_EQ(config()->LoclCDNConfigVer(), 0);
    EXPECT_EQ(config()->getValueForKey("songurl"), service.url("/i/"));
    EXPECT_EQ(config()->getcdnUrlForKey("topkeyword"), service.url("/new/app/i/search.php"));
    EXPECT_EQ(config()->getsrcUrlForKey("musiclib"), service.url("/new/app/i/quku.php"));
    EXPECT_EQ(config()->getValueForKey("songurl", "/default"), service.url("/i/"));

    CdnProtocol::reset();
    const QByteArray served = document(1, "<songurl>http://tracker/i/</songurl>");
    ServiceRoutes::configuration(service, 1, served);
    EXPECT_TRUE(startUp());
    EXPECT_EQ(config()->getValueForKey("songurl"), QStringLiteral("http://tracker/i/"));
    EXPECT_EQ(ServiceRoutes::readFile(cachePath()), served);
}

// With no document at all (none cached, none delivered), lookups give the callers' defaults; a
// later lookup neither asks the version again nor downloads, also once the service answers.
TEST_F(ServerConfig, WithoutServiceOrDocumentCallersGetTheirDefaults)
{
    const EmptyBundle noDeliveredCopy;
    service.route("GET", ServiceRoutes::kConfigPath, FakeService::Reply::text("", 500));
    EXPECT_FALSE(startUp());
    EXPECT_EQ(config()->CDNConfigVer(), 0);
    EXPECT_EQ(config()->getValueForKey("songurl", "/i/"), QStringLiteral("/i/"));

    ServiceRoutes::configuration(service, 13, document(13, "<songurl>new</songurl>"));
    std::thread([this] { EXPECT_EQ(config()->getValueForKey("songurl", "/i/"), QStringLiteral("/i/")); }).join();
    EXPECT_FALSE(config()->CDNConfigPath());
    EXPECT_EQ(ServiceRoutes::configRequests(service, "600"), 1);
    EXPECT_EQ(ServiceRoutes::configRequests(service, "601"), 0);

    // With the service away, the cached copy serves.
    CdnProtocol::reset();
    service.route("GET", ServiceRoutes::kConfigPath, FakeService::Reply::text("", 500));
    cache(document(4, "<songurl>cached</songurl>"));
    EXPECT_TRUE(startUp());
    EXPECT_EQ(config()->getValueForKey("songurl", "/i/"), QStringLiteral("cached"));
    EXPECT_EQ(config()->getValueForKey("absent", "/i/"), QStringLiteral("/i/"));
}

TEST_F(ServerConfig, VersionRepliesWithoutStatusOneCountAsUnknown)
{
    ServiceRoutes::configuration(service, 13, document(13), 0);
    startUp();
    EXPECT_EQ(config()->CDNConfigVer(), 0);
    EXPECT_EQ(ServiceRoutes::configRequests(service, "601"), 0);
}

// The version reply is read by the configuration and by the forced-update check up to each bound
// their reader takes and refused one step past any; one past the bytes stops its transfer there.
TEST_F(ServerConfig, TheVersionReplyIsReadUpToWhatItsReaderTakesAndNoFurther)
{
    for (const GrownReply& grown : grownReplies(R"({"status":1,"configver":13})", JsonReply::kSmall)) {
        SCOPED_TRACE(grown.name);
        service.route("GET", ServiceRoutes::kConfigPath, [&](const FakeService::Request& r) {
            return r.query.value("cmd") == QLatin1String("600") ? FakeService::Reply::json(grown.body)
                                                                 : FakeService::Reply::text(document(13));
        });
        service.clearLog();
        CdnProtocol::reset();
        LogCapture log("mubix.settings");
        EXPECT_EQ(offMain([this] { return config()->CDNConfigVer(); }), grown.withinBounds ? 13 : 0);

        // The forced-update check asks for the announced document only when it read the version.
        EnforceVersionUpdatePopWin::reset();
        const auto forced = EnforceVersionUpdatePopWin::enforceVersionUpdatePopWin();
        forced->popEnforceVersionUpdateWin();
        ASSERT_TRUE(processEventsUntil(
            [&] { return !forced->isGetConfigVer() || ServiceRoutes::configRequests(service, "601") > 0; }));
        EXPECT_TRUE(settleWork());
        EXPECT_EQ(ServiceRoutes::configRequests(service, "601"), grown.withinBounds ? 1 : 0);
        EXPECT_EQ(log.linesWith({QStringLiteral("failed: reply too large")}).size(), grown.pastBytes ? 2 : 0);
    }
    EnforceVersionUpdatePopWin::reset();
}

TEST_F(ServerConfig, TheMainThreadNeverWaitsForADownload)
{
    ServiceRoutes::configuration(service, 13, document(13, "<songurl>new</songurl>"));
    cache(document(12, "<songurl>old</songurl>"));
    std::thread([this] { config()->CDNConfigVer(); }).join();
    EXPECT_TRUE(config()->CDNConfigPath());
    EXPECT_EQ(config()->getValueForKey("songurl"), QStringLiteral("old"));
    EXPECT_EQ(ServiceRoutes::configRequests(service, "601"), 0);

    CdnProtocol::fetchAtStartup();
    EXPECT_TRUE(processEventsUntil([&] { return config()->getValueForKey("songurl") == QLatin1String("new"); }));
    // The fetch goes on to store the document; it must be done before the home is taken away.
    EXPECT_TRUE(settleWork());
}

TEST_F(ServerConfig, TimeOutFollowsTheNetworkKind)
{
    struct Case {
        QByteArray element;
        bool wifi;
        int seconds;
    };
    const QList<Case> cases = {
        {"", true, 15},
        {"<conntimeout wificonntimeout=\"8000\" g2conntimeout=\"20500\"/>", true, 8},
        {"<conntimeout wificonntimeout=\"8000\" g2conntimeout=\"20500\"/>", false, 20},
        {"<conntimeout wificonntimeout=\"8000\"/>", false, 15},
        {"<conntimeout wificonntimeout=\"500\"/>", true, 15},
        {"<conntimeout/>", true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element.constData());
        CdnProtocol::reset();
        cache(document(1, c.element));
        config()->LoclCDNConfigVer();
        env->wifi = c.wifi;
        EXPECT_EQ(config()->TimeOutDate(), c.seconds);
    }
}

} // namespace
