/*
 * Checks the path of a splash image: an id in the configuration leads to a request, the reply to
 * an image download, and only a usable image to a new record. It then checks which launch image is
 * shown, which depends on the configured id, the record, the clock and the screen. The fixture
 * replaces the database with a table in memory and puts solid colours in place of the pictures, so
 * a single pixel tells which one was chosen. Checks run on a worker thread that is joined, so
 * their results can be read straight afterwards.
 */
#include "ServiceFixture.h"

#include "catalogue/TestPicture.h"
#include "platform/DeviceInfo.h"
#include "platform/ManualClock.h"
#include "settings/SplashProtocol.h"
#include "support/GrownReplies.h"
#include "support/LogCapture.h"
#include "ui/Image.h"

#include <QBuffer>
#include <QDateTime>
#include <QTemporaryDir>

#include <thread>

namespace {

using Record = SplashProtocol::Record;

// The splash table as the database keeps it: the last record stored is the current one.
class MemorySplashTable {
public:
    SplashProtocol::Store store()
    {
        // Both functions hold a plain pointer to this table, so it must outlive their use. The
        // fixture's TearDown installs an empty store before the table is destroyed.
        return {[this] { return current(); },
                [this](const Record& r) {
                    std::lock_guard lock(m_mutex);
                    m_records << r;
                }};
    }
    Record current() const
    {
        // The lock is needed because the check stores from a worker thread while the test owns the
        // table on the main one.
        std::lock_guard lock(m_mutex);
        return m_records.isEmpty() ? Record() : m_records.last();
    }
    int size() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_records.size());
    }
    void put(const Record& r)
    {
        std::lock_guard lock(m_mutex);
        // Replaces the whole history, so size() is 1 afterwards and any record stored by a check
        // makes it 2.
        m_records = {r};
    }

private:
    mutable std::mutex m_mutex;
    QList<Record> m_records;
};

QByteArray png(const QColor& colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Noon in local time keeps the moment well inside the calendar day that the display rules compare.
qint64 at(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(12, 0)).toMSecsSinceEpoch(); }

const QString kSplashPath = QStringLiteral("/splash.php");
// Days are whole numbers made of year, month and day: 20260131 is 31 January 2026. The id 12 is
// the one the tests treat as already known.
const Record kStored{12, QStringLiteral("old.png"), 20260101, 20260131};

class Splash : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        SplashProtocol::setStore(table.store());
        table.put(kStored);
        device.screenWidth = 768;
        device.screenHeight = 1024;
        platform::DeviceInfo::setCurrent(device);
        platform::Clock::setInstance(clock);
        savedImagePaths = ui::Image::searchPaths();
        // The temporary folder becomes the only search path, so the launch images are the two
        // written below: blue for Default.png and green for the tall screen. Red is left for the
        // downloaded splash.
        ui::Image::setSearchPaths({images.path()});
        ASSERT_TRUE(ServiceRoutes::writeFile(images.filePath("Default.png"), png(Qt::blue)));
        ASSERT_TRUE(ServiceRoutes::writeFile(images.filePath("Default-568h@2x.png"), png(Qt::green)));
        service.route("GET", "/img/Splash_A.png", FakeService::Reply::text(png(Qt::red)));
    }
    void TearDown() override
    {
        // Search paths, device and store are process-wide, so they are put back here; otherwise
        // later tests would look in a deleted folder or call into a destroyed table.
        ui::Image::setSearchPaths(savedImagePaths);
        platform::DeviceInfo::setCurrent(std::nullopt);
        SplashProtocol::setStore({});
        ServiceTest::TearDown();
    }

    QString imageUrl() const { return service.url("/img/Splash_A.png"); }
    QByteArray configExtra(int splashId) const
    {
        return "<splash>" + service.url(kSplashPath).toUtf8() + "</splash><splashid>" + QByteArray::number(splashId)
            + "</splashid>";
    }
    void cacheConfig(int splashId)
    {
        ASSERT_TRUE(ServiceRoutes::writeFile(home.file("Documents/config.xml"),
                                             ServiceRoutes::document(3, configExtra(splashId))));
        // The shared configuration is dropped after the file was written, so the next instance
        // reads the new document instead of keeping the values of the previous case.
        CdnProtocol::reset();
        CdnProtocol::cndprotocol()->LoclCDNConfigVer();
    }
    void serveSplash(const FakeService::Reply& reply) { service.route("GET", kSplashPath, reply); }
    QByteArray offer(int id) const
    {
        // The start day is sent as text and the end day as a number on purpose: the reader has to
        // take both, giving 20260301 and 20260307.
        return QStringLiteral(R"({"status":1,"splashid":%1,"startday":"20260301","endday":20260307,"imgurl":"%2"})")
            .arg(id)
            .arg(imageUrl())
            .toUtf8();
    }
    // The check runs on the configuration's thread, never on the main one.
    static void check(int splashId)
    {
        std::thread worker([=] { SplashProtocol::splashCheck(splashId); });
        // Joining blocks the main thread until the check is over, so the asserts need no waiting,
        // and the check cannot depend on the main event loop.
        worker.join();
    }
    static QColor centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

    MemorySplashTable table;
    platform::DeviceInfo device = platform::DeviceInfo::fromSystem();
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>(at(2026, 3, 1));
    QTemporaryDir images;
    QStringList savedImagePaths;
};

TEST_F(Splash, ANewIdInADownloadedConfigurationFetchesAndStoresItsImage)
{
    ServiceRoutes::configuration(service, 5, ServiceRoutes::document(5, configExtra(13)));
    serveSplash(FakeService::Reply::json(offer(13)));
    // Nothing here calls splashCheck() itself: fetching the configuration has to start it. The
    // document brings id 13 while the table holds 12, so the id counts as new.
    std::thread startUp([] {
        const auto config = CdnProtocol::cndprotocol();
        config->LoclCDNConfigVer();
        config->CDNConfigVer();
        config->CDNConfigPath();
    });
    startUp.join();

    const auto asked = service.requestsTo(kSplashPath);
    ASSERT_EQ(asked.size(), 1);
    const QMap<QString, QString> expected{
        {"cmd", "510"}, {"splashid", "13"}, {"width", "768"}, {"height", "1024"}, {"plat", "3"}};
    EXPECT_EQ(asked[0].query, expected);
    EXPECT_TRUE(asked[0].headers.value("user-agent").endsWith("-Splash"));

    const QString name = QString(imageUrl()).remove('/');
    EXPECT_EQ(table.current(), (Record{13, name, 20260301, 20260307}));
    EXPECT_EQ(ServiceRoutes::readFile(fileengine::imagePath() + '/' + name.toLower()), png(Qt::red));
    // The folder keeps the name in lower case; the launch image still finds it.
    EXPECT_EQ(centre(SplashProtocol::Default()), QColor(Qt::red));
}

// The reply is read up to each bound its reader takes and refused one step past any: thousands
// of empty arrays are never built, and a reply past the bytes stops its transfer there.
TEST_F(Splash, AReplyIsReadUpToWhatItsReaderTakesAndNoFurther)
{
    cacheConfig(13);
    for (const GrownReply& grown : grownReplies(offer(13), JsonReply::kSmall)) {
        SCOPED_TRACE(grown.name);
        // Back to id 12 in each round; otherwise a reply accepted earlier would leave 13 in the
        // table and hide a later refusal.
        table.put(kStored);
        serveSplash(FakeService::Reply::json(grown.body));
        LogCapture log("mubix.settings");
        check(13);
        EXPECT_EQ(table.current().splashid, grown.withinBounds ? 13 : kStored.splashid);
        // Only a reply with too many bytes logs this line. One that breaks another bound is
        // refused too, which shows in the unchanged id.
        EXPECT_EQ(log.linesWith({QStringLiteral("failed: reply too large")}).size(), grown.pastBytes ? 1 : 0);
    }
}

TEST_F(Splash, OnlyANewIdAsksTheService)
{
    struct Case {
        const char* name;
        int configured;
        bool offline;
        QSize screen;
        bool asks;
        QSize asked;
    };
    // The stored id is 12, so 0 and 12 ask nothing, and 13 asks unless the device is offline. A
    // screen of 0 by 0 is sent as 320 by 480.
    const Case cases[] = {
        {"id 0", 0, false, {768, 1024}, false, {}},
        {"the stored id", 12, false, {768, 1024}, false, {}},
        {"offline", 13, true, {768, 1024}, false, {}},
        {"a new id", 13, false, {768, 1024}, true, {768, 1024}},
        {"a screen without a mode", 13, false, {0, 0}, true, {320, 480}},
    };
    // The reply is a refusal, so the table stays at 12. Were 13 stored by one case, the next case
    // with 13 would no longer count as new.
    serveSplash(FakeService::Reply::json(R"({"status":0})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearLog();
        cacheConfig(c.configured);
        env->offline = c.offline;
        device.screenWidth = c.screen.width();
        device.screenHeight = c.screen.height();
        platform::DeviceInfo::setCurrent(device);
        check(c.configured);
        const auto asked = service.requestsTo(kSplashPath);
        ASSERT_EQ(asked.size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(asked[0].query.value("splashid"), QString::number(c.configured));
            EXPECT_EQ(QSize(asked[0].query.value("width").toInt(), asked[0].query.value("height").toInt()), c.asked);
        }
    }
}

TEST_F(Splash, AFailedCheckKeepsTheStoredRecord)
{
    cacheConfig(13);
    const QString image = imageUrl();
    struct Case {
        const char* name;
        FakeService::Reply reply;
        FakeService::Reply picture;
    };
    // The cases up to "no image URL" fail in the reply and are paired with a good picture, so the
    // picture cannot be the cause; the later ones turn this round. "A server error" has a valid
    // body, so only its status 500 can make it fail.
    const FakeService::Reply goodPicture = FakeService::Reply::text(png(Qt::red));
    const Case cases[] = {
        {"status 0", FakeService::Reply::json(R"({"status":0,"splashid":13,"imgurl":"x"})"), goodPicture},
        {"status as text 2", FakeService::Reply::json(R"({"status":"2","splashid":13})"), goodPicture},
        {"not JSON", FakeService::Reply::text("<html>busy</html>"), goodPicture},
        {"a JSON array", FakeService::Reply::json("[1]"), goodPicture},
        {"an empty reply", FakeService::Reply::text(""), goodPicture},
        {"a server error", FakeService::Reply::json(offer(13), 500), goodPicture},
        {"no image URL", FakeService::Reply::json(R"({"status":1,"splashid":13,"imgurl":""})"), goodPicture},
        {"the image is missing", FakeService::Reply::json(offer(13)), FakeService::Reply::text("", 404)},
        {"the image is empty", FakeService::Reply::json(offer(13)), FakeService::Reply::text("")},
        {"the image is an error page", FakeService::Reply::json(offer(13)),
         FakeService::Reply::text("<html>busy</html>")},
        {"the image names too many pixels", FakeService::Reply::json(offer(13)),
         FakeService::Reply::text(oversizedPngBytes())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveSplash(c.reply);
        service.route("GET", "/img/Splash_A.png", c.picture);
        check(13);
        EXPECT_EQ(table.current(), kStored);
        // The size also catches a check that stores an equal copy of the old record, which the
        // comparison above would not notice.
        EXPECT_EQ(table.size(), 1);
    }
    // Refused pictures must not stay behind in the image folder either.
    EXPECT_TRUE(QDir(fileengine::imagePath()).entryList(QDir::Files).isEmpty());
}

TEST_F(Splash, TheStoredImageShowsWithinItsDays)
{
    const Record shown{13, QStringLiteral("splash13.png"), 20260301, 20260307};
    fileengine::writeFileToImagePath(png(Qt::red), shown.imagepath);
    struct Case {
        const char* name;
        int configured;
        Record stored;
        qint64 now;
        QColor expected;
    };
    const Record undated{13, shown.imagepath, 0, 20260307};
    const Record missing{13, QStringLiteral("gone.png"), 20260301, 20260307};
    // Both end days count: 1 and 7 March show red, 28 February and 8 March fall back to blue. The
    // configured id only has to be positive, so 99 still shows the record with id 13, while 0
    // switches the splash off.
    const Case cases[] = {
        {"first day", 13, shown, at(2026, 3, 1), Qt::red},
        {"last day", 13, shown, at(2026, 3, 7), Qt::red},
        {"the day after", 13, shown, at(2026, 3, 8), Qt::blue},
        {"the day before", 13, shown, at(2026, 2, 28), Qt::blue},
        {"any positive configured id", 99, shown, at(2026, 3, 4), Qt::red},
        {"configured id 0", 0, shown, at(2026, 3, 4), Qt::blue},
        {"no start day", 13, undated, at(2026, 3, 4), Qt::blue},
        {"the image file is missing", 13, missing, at(2026, 3, 4), Qt::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cacheConfig(c.configured);
        table.put(c.stored);
        clock->setNowMs(c.now);
        EXPECT_EQ(centre(SplashProtocol::Default()), c.expected);
    }
}

TEST_F(Splash, TheBuiltInImageFitsTheScreen)
{
    // Id 0 keeps any stored splash out, so Default() can only return a built-in image.
    cacheConfig(0);
    struct Case {
        QSize screen;
        const char* name;
        QColor colour;
    };
    for (const Case& c : {Case{{640, 1136}, "Default-568h@2x.png", Qt::green},
                          Case{{768, 1024}, "Default.png", Qt::blue}, Case{{0, 0}, "Default.png", Qt::blue}}) {
        device.screenWidth = c.screen.width();
        device.screenHeight = c.screen.height();
        platform::DeviceInfo::setCurrent(device);
        EXPECT_EQ(SplashProtocol::defaultImageName(), QString::fromLatin1(c.name));
        EXPECT_EQ(centre(SplashProtocol::Default()), c.colour) << c.name;
    }

    // Without launch images in the bundle one is drawn for the screen.
    ui::Image::setSearchPaths({});
    // The loop above ended with a screen of 0 by 0, so a real size is set again before the drawn
    // image is measured.
    device.screenWidth = 768;
    device.screenHeight = 1024;
    platform::DeviceInfo::setCurrent(device);
    const QImage drawn = SplashProtocol::Default();
    EXPECT_EQ(drawn.size(), QSize(768, 1024));
    // A corner and the centre must differ, which a plain filled image would not satisfy.
    EXPECT_NE(drawn.pixelColor(0, 0), drawn.pixelColor(384, 512));
}

} // namespace
