/*
 * Checks how the singer-name manager turns a reply, a version line followed by one name per line,
 * into a lookup that ignores case, a saved text file and a stored version. A test installs its
 * route first and then calls create(), which makes the shared manager and waits for its one
 * request to be handled. The saved file and the version outlive SingerNameMgr::reset(), so a reset
 * followed by create() stands for the next start of the application.
 */
#include "ServiceFixture.h"
#include "support/SettleWork.h"

#include "settings/OperationQueue.h"
#include "settings/SingerNameMgr.h"

#include <QDir>

namespace {

class SingerNames : public ServiceTest {
protected:
    void TearDown() override
    {
        // The manager is shared by the whole process, so it is dropped here; otherwise its names
        // would still be known in the next test.
        SingerNameMgr::reset();
        ServiceTest::TearDown();
    }
    QString savedList() const { return home.file("Documents/singers.txt"); }
    // Creates the manager, which asks the service, and waits until the reply was handled.
    std::shared_ptr<SingerNameMgr> create(const QString& path = QStringLiteral("/new/app/i/singer.php"))
    {
        auto mgr = SingerNameMgr::singerNameMgr();
        // The count must be exactly 1, so a second create() within a test needs service.clearLog()
        // first; an old request would make it 2 and the wait would fail.
        EXPECT_TRUE(processEventsUntil([&] { return service.requestCount(path) == 1; }));
        mgr->HttpQueue().waitUntilAllOperationsAreStarted();
        EXPECT_TRUE(settleWork());
        return mgr;
    }
};

TEST_F(SingerNames, ReplyBecomesTheNamesTheSavedListAndTheVersion)
{
    ServiceRoutes::singers(service, "/new/app/i/singer.php", "12\nJay\n王菲");
    auto mgr = create();
    EXPECT_TRUE(processEventsUntil([] { return ConfigProtocol::getSingerVersion() == 12; }));
    EXPECT_TRUE(mgr->hasSinger(QStringLiteral("JAY")));
    EXPECT_TRUE(mgr->hasSinger(QStringLiteral("王菲")));
    // Keys are in lower case while values keep the spelling of the reply: "Jay" is stored under
    // "jay", which is why "JAY" is found too.
    EXPECT_EQ(mgr->singerNames().value(QStringLiteral("jay")), QStringLiteral("Jay"));
    EXPECT_EQ(ServiceRoutes::readFile(savedList()), QStringLiteral("Jay\n王菲").toUtf8());
    EXPECT_EQ(ConfigProtocol::getSingerVersion(), 12);

    const auto asked = service.requestsTo("/new/app/i/singer.php").value(0);
    EXPECT_EQ(asked.query.value("libver"), QStringLiteral("0"));
    EXPECT_EQ(asked.headers.value("user-agent"), QStringLiteral("IPad-1100-Artist"));
    EXPECT_EQ(asked.headers.value("accept-encoding"), QStringLiteral("gzip"));

    struct Case {
        const char* fileName;
        bool known;
    };
    // The singer is what stands before " - ", spaces included, or the whole name without it: "Song
    // - Jay" is looked up as "Song", and "Jay-Song" is not split.
    for (const Case& c :
         {Case{"Jay - Song", true}, Case{"jay", true}, Case{"Song - Jay", false}, Case{"Jay-Song", false}})
        EXPECT_EQ(mgr->hasSingerByFileName(QString::fromUtf8(c.fileName)), c.known) << c.fileName;

    // The next start asks for lists newer than the saved one and starts from the saved names.
    SingerNameMgr::reset();
    service.clearLog();
    // This reply brings no names, so "jay" can only be found below if it was read from the saved
    // file.
    ServiceRoutes::singers(service, "/new/app/i/singer.php", R"({"status":0})");
    mgr = create();
    EXPECT_EQ(service.requestsTo("/new/app/i/singer.php").value(0).query.value("libver"), QStringLiteral("12"));
    EXPECT_TRUE(mgr->hasSinger(QStringLiteral("jay")));
}

TEST_F(SingerNames, RepliesWithoutNamesChangeNothing)
{
    // The last two replies carry version 13 but no name. Storing 13 would make the next request
    // ask for something newer than a list that never arrived.
    for (const QByteArray& reply :
         {QByteArray(R"({"status":1})"), QByteArray(""), QByteArray("13\n"), QByteArray("13")}) {
        SCOPED_TRACE(reply.constData());
        SingerNameMgr::reset();
        service.clearLog();
        ConfigProtocol::setSingerVersion(12);
        ASSERT_TRUE(ServiceRoutes::writeFile(savedList(), "Jay\nEason"));
        ServiceRoutes::singers(service, "/new/app/i/singer.php", reply);
        auto mgr = create();
        EXPECT_TRUE(mgr->hasSinger(QStringLiteral("eason")));
        EXPECT_EQ(ServiceRoutes::readFile(savedList()), QByteArray("Jay\nEason"));
        EXPECT_EQ(ConfigProtocol::getSingerVersion(), 12);
    }
}

TEST_F(SingerNames, AListThatCannotBeSavedKeepsTheSavedVersion)
{
    ConfigProtocol::setSingerVersion(12);
    ASSERT_TRUE(QDir().mkpath(savedList())); // a folder in its place: the list cannot be written
    ServiceRoutes::singers(service, "/new/app/i/singer.php", "13\nJay");
    auto mgr = create();
    EXPECT_TRUE(processEventsUntil([&] { return mgr->hasSinger(QStringLiteral("jay")); }));
    // The next start asks for the list again instead of believing it saved.
    EXPECT_FALSE(processEventsUntil([] { return ConfigProtocol::getSingerVersion() != 12; }, 200));
}

TEST_F(SingerNames, AddressComesFromTheConfigurationAndNothingIsAskedOffline)
{
    env->connected = false;
    // The manager is made directly, as create() would wait for a request that must not come.
    SingerNameMgr::singerNameMgr();
    EXPECT_TRUE(settleWork());
    EXPECT_EQ(service.requestCount(), 0);
    SingerNameMgr::reset();

    env->connected = true;
    ASSERT_TRUE(ServiceRoutes::writeFile(
        home.file("Documents/config.xml"),
        ServiceRoutes::document(1, "<singerlib>" + service.url("/lib").toUtf8() + "</singerlib>")));
    ServiceRoutes::singers(service, "/lib", "3\nA");
    auto mgr = create(QStringLiteral("/lib"));
    EXPECT_TRUE(processEventsUntil([&] { return mgr->hasSinger(QStringLiteral("a")); }));
}

} // namespace
