#include "AppRun.h"

#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/LibraryRebuild.h"
#include "library/ResultSet.h"
#include "library/SqliteDataPersistence.h"
#include "screens/shell/LibraryNotice.h"
#include "support/LogGate.h"
#include "ui/AlertView.h"

#include <QCryptographicHash>
#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <random>

namespace {

const QString kNotice = LibraryNotice::text(DBVersionControl::Problem::SetAside);

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A library file of the user's that SQLite cannot read, and three songs a download left in the
// download folder (an mp3, a high-quality mp3 and an m4a) beside a file that is no song.
void damagedHome(const QString& home)
{
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    std::mt19937 random(11);
    for (char& b : noise)
        b = char(random());
    writeFile(home + QStringLiteral("/Documents/mubix2.sqlite"), noise);
    const QString folder = home + QStringLiteral("/Documents/mxmusic/");
    writeFile(folder + QStringLiteral("歌手 - 夜曲.mp3"), ToneFiles::mp3(1));
    writeFile(folder + QStringLiteral("歌手 - 晴天_HQ.mp3"), ToneFiles::mp3(2));
    writeFile(folder + QStringLiteral("歌手 - 稻香.m4a"), ToneFiles::read(QStringLiteral("tone_8s.m4a")));
    writeFile(folder + QStringLiteral("封面.jpg"), QByteArray("not a song"));
}

QStringList noticesShown(AppRun& run)
{
    QStringList shown;
    for (QGraphicsItem* item : run.app.window()->viewScene()->items()) {
        auto* alert = dynamic_cast<ui::AlertView*>(item);
        if (alert && alert->isShown())
            shown << alert->message();
    }
    return shown;
}

QString md5Of(const QByteArray& bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()); }

// "name|hash|super hash" of each song row of the download folder, by name.
QStringList downloadFolderRows()
{
    const auto rows = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT * FROM allmusic WHERE musicattribution = 1 AND musicpath LIKE '%/mxmusic/%' "
                       "ORDER BY musicname"));
    QStringList found;
    while (rows && rows->next())
        found << QStringLiteral("%1|%2|%3").arg(rows->queryStringValue(QStringLiteral("musicname")),
                                                rows->queryStringValue(QStringLiteral("musichash")),
                                                rows->queryStringValue(QStringLiteral("SuperMp3Hash")));
    return found;
}

// The window tells of the damaged library once, and the songs of the download folder are in the
// fresh library, with the hash a download of each would have left.
QString startThatListsRoad(const QString& home)
{
    AppRun run(home);
    run.app.waitForStartupThread();
    processEventsUntil([&] { return !noticesShown(run).isEmpty(); });
    CHECK(noticesShown(run) == QStringList{kNotice}, "not one notice of the damaged library");
    CHECK(QDir(home + QStringLiteral("/Documents")).entryList({QStringLiteral("mubix2.sqlite.damaged-*")}).size() == 1,
          "the damaged file is not kept aside");
    const QStringList expected{
        QStringLiteral("歌手 - 夜曲|%1|").arg(md5Of(ToneFiles::mp3(1))),
        QStringLiteral("歌手 - 晴天||%1").arg(md5Of(ToneFiles::mp3(2))),
        QStringLiteral("歌手 - 稻香||"),
    };
    QStringList rows = downloadFolderRows();
    rows.sort();
    QStringList want = expected;
    want.sort();
    CHECK(rows == want, "the download folder's songs are not listed as a download leaves them");
    run.app.shutdown();
    return {};
}

QString firstStartRoad(const QString& home)
{
    damagedHome(home);
    return startThatListsRoad(home);
}

// A first start that ends as a killed one does, once the damaged file is set aside and before a
// song is listed or the window could say so.
QString cutShortStartRoad(const QString& home)
{
    damagedHome(home);
    platform::AppHome::setOverride(home);
    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    DBVersionControl::makeChangeOnDBTable();
    CHECK(DBVersionControl::lastProblem() == DBVersionControl::Problem::SetAsideSongsUnlisted,
          "the damaged library was not set aside");
    return {}; // the child ends at once, without a shutdown
}

// The next start finds a sound library: no notice, and no song listed twice.
QString nextStartRoad(const QString& home)
{
    AppRun run(home);
    run.app.waitForStartupThread();
    run.clock->advance(AppDelegate::kSecondPhaseDelayMs);
    QCoreApplication::processEvents();
    CHECK(noticesShown(run).isEmpty(), "a notice on a start with a sound library");
    CHECK(downloadFolderRows().size() == 3, "the songs are not listed once each");
    run.app.shutdown();
    return {};
}

constexpr int kManySongs = 200;

// The rows of the download folder's songs, all of them or each path once.
enum class Count { Rows, Paths };
int listedSongs(Count what)
{
    const auto rows = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT %1 FROM allmusic WHERE musicpath LIKE '%/mxmusic/%'")
            .arg(what == Count::Rows ? QStringLiteral("count(*)") : QStringLiteral("count(DISTINCT musicpath)")));
    return rows && rows->next() ? rows->queryIntValue(rows->rows().first().firstKey()) : -1;
}

// The quit comes while the start sets the damaged library aside, with many songs in the download
// folder behind it: the quit asks the start-up thread to stop before it waits for it, so the
// relisting ends short of the last song and stays owed.
QString quitBeforeTheRelistingRoad(const QString& home)
{
    damagedHome(home);
    const QByteArray tone = ToneFiles::mp3(1);
    for (int i = 0; i < kManySongs; ++i)
        writeFile(home + QStringLiteral("/Documents/mxmusic/歌 %1.mp3").arg(i, 3, 10, QLatin1Char('0')), tone);
    LogGate gate(QStringLiteral("a fresh database takes its place"),
                 QStringLiteral("the start-up work is asked to stop"));
    AppRun run(home);
    CHECK(processEventsUntil([&] { return gate.held(); }), "the damaged library was not set aside");
    run.app.shutdown();
    CHECK(listedSongs(Count::Rows) < kManySongs + 3, "the quit waited until every song was listed");
    CHECK(LibraryRebuild::owed().testFlag(LibraryRebuild::Debt::Relisting), "the songs not listed are not owed");
    return {};
}

// The start after that quit lists every song once and tells of the damaged library.
QString startAfterTheQuitRoad(const QString& home)
{
    AppRun run(home);
    run.app.waitForStartupThread();
    processEventsUntil([&] { return !noticesShown(run).isEmpty(); });
    CHECK(noticesShown(run) == QStringList{kNotice}, "not one notice of the damaged library");
    CHECK(listedSongs(Count::Paths) == kManySongs + 3, "not every song is listed");
    CHECK(listedSongs(Count::Rows) == kManySongs + 3, "a song is listed twice");
    CHECK(!LibraryRebuild::owed().testFlag(LibraryRebuild::Debt::Relisting), "the relisting is still owed");
    run.app.shutdown();
    return {};
}

} // namespace

TEST(DamagedLibrary, TheWindowSaysSoOnceAndTheDownloadedSongsAreListedAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_DAMAGED_LIBRARY_TEST_HOME");
    EXPECT_EXIT(runInChild(firstStartRoad, home.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(runInChild(nextStartRoad, home.path()), ::testing::ExitedWithCode(0), "");
}

// A first start cut short leaves the relisting and the notice to the next one, which does both.
TEST(DamagedLibrary, AStartCutShortLeavesTheSongsAndTheNoticeToTheNext)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_CUT_SHORT_LIBRARY_TEST_HOME");
    EXPECT_EXIT(runInChild(cutShortStartRoad, home.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(runInChild(startThatListsRoad, home.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(runInChild(nextStartRoad, home.path()), ::testing::ExitedWithCode(0), "");
}

// A quit does not wait for a relisting of many songs: what it did not list, the next start does.
TEST(DamagedLibrary, AQuitDuringTheRelistingLeavesTheRestToTheNextStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_QUIT_RELISTING_TEST_HOME");
    EXPECT_EXIT(runInChild(quitBeforeTheRelistingRoad, home.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(runInChild(startAfterTheQuitRoad, home.path()), ::testing::ExitedWithCode(0), "");
}
