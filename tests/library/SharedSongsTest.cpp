/*
 * Checks how files in the shared-songs folder become a dictionary of songs and rows of owner 1 in
 * the all-music table. ShareEnv brings a fresh database, a hand-moved clock and a count of change
 * notifications. On the usual path a test writes or removes files, waits until a thread sleeps on
 * the clock, moves the clock until isSync() turns false, and then reads the count, the dictionary
 * and the table. The clock must be installed before mgr() is first called. Other tests bring files
 * in by upload or copy, where a name that leads out of the folder is refused.
 */
#include "LibraryDb.h"
#include "UploadServer.h"
#include "support/ProcessEvents.h"

#include "library/LibraryFlags.h"
#include "library/ManageAllMusic.h"
#include "library/ManageMusicPlayList.h"
#include "library/SongShareMgr.h"
#include "platform/ManualClock.h"
#include "platform/DeviceInfo.h"
#include "platform/NotificationCenter.h"
#include "settings/ConfigProtocol.h"

#include <QDir>
#include <QFile>

#include <future>

#include <sys/xattr.h>

namespace {

// A shared-songs manager on a fresh database, with the clock in the test's hands.
struct ShareEnv : LibraryDb {
    // The clock goes in before a test can call mgr(), so that the manager's waits run on it.
    // Default member initialisers run before this body, so clock is already set although it is
    // declared further down.
    ShareEnv()
    {
        platform::Clock::setInstance(clock);
        platform::NotificationCenter::defaultCenter()->addObserver(
            QStringLiteral("share_song_dir_change"), this, [this](const QString&, const QVariantMap&) { ++changes; });
        dir = SongShareMgr::songShareDirPath();
    }
    // The order matters. The observer goes first, so that a late notification cannot touch a dying
    // object; the clock is given back last, because a scan thread may sleep on it until shutdown()
    // has returned.
    ~ShareEnv()
    {
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        // A scan thread asleep on the test clock wakes as the clock moves.
        auto done = std::async(std::launch::async, [] { SongShareMgr::shutdown(); });
        // shutdown() runs on a thread of its own, which leaves this one free to move the clock:
        // each 5 ms without a result adds one second of test time, until the sleeper wakes and the
        // shutdown can end.
        while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            clock->advance(1000);
        platform::Clock::setInstance(nullptr);
    }
    std::shared_ptr<SongShareMgr> mgr() { return SongShareMgr::songShareMgr(); }
    // Parent folders are made as needed, so "sub/f.mp3" also creates sub. The file is closed, and
    // its bytes flushed, when f goes out of scope. A failed ASSERT returns from this helper only;
    // the calling test goes on.
    void write(const QString& relative, const QByteArray& bytes = "x")
    {
        QDir().mkpath(QFileInfo(dir + QLatin1Char('/') + relative).absolutePath());
        QFile f(dir + QLatin1Char('/') + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Moves the clock a second at a time while the scan waits, until the scan has ended. The scan
    // itself takes real time (files, the database), as long as a busy machine makes it: the clock
    // goes on moving until it ended, within a bound of wall time, not of turns.
    void letQuietPeriodPass()
    {
        // A sleeping thread proves that a wait has begun. Without this step isSync() could still
        // be false, the loop below would be skipped, and the caller would check its results before
        // any scan.
        ASSERT_TRUE(processEventsUntil([&] { return clock->sleepingThreads() > 0; }));
        const QDeadlineTimer deadline(kPatientWaitMs);
        while (mgr()->isSync() && !deadline.hasExpired()) {
            clock->advance(1000);
            processEventsUntil([&] { return !mgr()->isSync(); }, 20);
        }
        // The loop also ends when the wall-time deadline expires, so this tells a finished scan
        // from one that hangs.
        ASSERT_FALSE(mgr()->isSync());
    }
    // The dictionary is keyed by path, so its order depends on folders. Sorting the names lets a
    // test compare them with a fixed list.
    QStringList songNames()
    {
        QStringList names;
        for (const MusicInfoPtr& m : mgr()->shareSongs())
            names << m->songName();
        names.sort();
        return names;
    }
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    // Atomic, so that a notification posted from another thread can be counted while the test
    // reads the value.
    std::atomic<int> changes{0};
    QString dir;
};

} // namespace

// Eleven files arrive and eight count as songs: d.wav, e.flac and noext are left out. The
// extension is matched without regard to case (a.MP3, c.Aac), and only the last suffix is cut from
// the name, so x.y.mp3 becomes "x.y".
TEST(SharedSongs, BurstOfCopiesGivesOneRescan)
{
    ShareEnv env;
    // The manager exists before the first write, so the files reach it as a burst of changes and
    // not as the content it starts with.
    env.mgr();
    for (const char* name :
         {"a.MP3", "b.m4a", "c.Aac", "d.wav", "e.flac", "noext", "sub/f.mp3", "x.y.mp3", "g.mp3", "h.mp3", "i.mp3"})
        env.write(QLatin1String(name));
    env.letQuietPeriodPass();

    EXPECT_EQ(env.changes.load(), 1);
    EXPECT_EQ(env.songNames(), (QStringList{"a", "b", "c", "f", "g", "h", "i", "x.y"}));
    EXPECT_TRUE(env.mgr()->shareSongs().contains(env.dir + QStringLiteral("/sub/f.mp3")));
    EXPECT_EQ(ManageAllMusic::findMusicCountByOwer(1), 8);
    // The row was stored as "x.y"; true is expected for a name that differs from it only in case.
    EXPECT_TRUE(ManageAllMusic::createShareSongByName(QStringLiteral("X.Y")));
}

// Covers both ways a subfolder can come about: old is there before the manager starts, new appears
// while it runs. Files added later to either one must still lead to a scan.
TEST(SharedSongs, ChangesInsideSubfoldersAreSeen)
{
    ShareEnv env;
    env.write(QStringLiteral("old/a.mp3"));
    env.mgr();
    env.write(QStringLiteral("new/b.mp3"));
    env.letQuietPeriodPass();
    ASSERT_EQ(env.songNames(), (QStringList{"a", "b"}));

    for (const char* name : {"old/c.mp3", "new/d.mp3"}) {
        env.write(QLatin1String(name));
        env.letQuietPeriodPass();
    }
    // One notification for the first scan and one for each of the two rounds of the loop, since
    // every round waits for its own quiet period: 1 + 2 = 3.
    EXPECT_EQ(env.changes.load(), 3);
    EXPECT_EQ(env.songNames(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(ManageAllMusic::findMusicCountByOwer(1), 4);
}

// The application's end meets the scan waiting for the folder to be quiet: it ends the wait at
// once, with the clock still, and the scan it waited to make does not run.
TEST(SharedSongs, TheEndCutsTheWaitForQuietWithoutAScan)
{
    ShareEnv env;
    env.mgr();
    env.write(QStringLiteral("a.mp3"));
    ASSERT_TRUE(processEventsUntil([&] { return env.clock->sleepingThreads() > 0; }));
    // The shutdown runs aside so that the test can watch it. The destructor of ShareEnv calls
    // shutdown() again, so a repeated call has to return as well.
    auto ended = std::async(std::launch::async, [] { SongShareMgr::shutdown(); });
    EXPECT_TRUE(processEventsUntil(
        [&] { return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // A future from std::async blocks in its destructor until the task ends, so after a failed
    // expectation the test would hang here without this loop. When the shutdown has already ended,
    // the body does not run.
    while (ended.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        env.clock->advance(1000); // what the end waited for, had it failed
    EXPECT_EQ(env.changes.load(), 0);
    EXPECT_EQ(ManageAllMusic::findMusicCountByOwer(1), 0);
}

TEST(SharedSongs, RemovedFileLeavesDictionaryAndTable)
{
    ShareEnv env;
    env.mgr();
    env.write(QStringLiteral("keep.mp3"));
    env.write(QStringLiteral("gone.mp3"));
    env.letQuietPeriodPass();
    ASSERT_EQ(ManageAllMusic::findMusicCountByOwer(1), 2);

    // A removal counts as a change just as a write does: it starts another quiet period, whose
    // scan gives the second notification and drops both the dictionary entry and the row.
    QFile::remove(env.dir + QStringLiteral("/gone.mp3"));
    env.letQuietPeriodPass();
    EXPECT_EQ(env.changes.load(), 2);
    EXPECT_EQ(env.songNames(), QStringList{"keep"});
    EXPECT_EQ(ManageAllMusic::findMusicCountByOwer(1), 1);
}

// The flag is raised before the file goes and lowered only after the count has been read, so the
// whole quiet period lies inside it. letQuietPeriodPass() still expects a thread to sleep on the
// clock; what must not follow is the notification.
TEST(SharedSongs, ProgramsOwnDeletionCausesNoRescan)
{
    ShareEnv env;
    env.write(QStringLiteral("a.mp3"));
    env.mgr()->setIsDeletingFileByPrograme(true);
    env.mgr()->deleteSong(env.dir + QStringLiteral("/a.mp3"));
    QFile::remove(env.dir + QStringLiteral("/a.mp3"));
    env.letQuietPeriodPass();
    EXPECT_EQ(env.changes.load(), 0);
    env.mgr()->setIsDeletingFileByPrograme(false);
}

TEST(SharedSongs, StartsFromTheTableRows)
{
    ShareEnv env;
    const QString stored = QStringLiteral("/old/home/Documents/ShareSongs/old.mp3");
    // The two rows differ only in name and path, so the path decides: the one under ShareSongs is
    // taken, the one under mxmusic is not. Both are stored before the first mgr() call, because
    // the manager reads them as it starts.
    ASSERT_TRUE(
        ManageAllMusic::createWithMusicName({QStringLiteral("old"), {}, {}, stored, {}, 0, 1, 0, 0, 0, 0, {}, {}, 0}));
    ASSERT_TRUE(ManageAllMusic::createWithMusicName({QStringLiteral("dl"),
                                                     {},
                                                     {},
                                                     QStringLiteral("/h/Documents/mxmusic/dl.mp3"),
                                                     {},
                                                     0,
                                                     1,
                                                     0,
                                                     0,
                                                     0,
                                                     0,
                                                     {},
                                                     {},
                                                     0}));
    // The key is the stored path, unchanged, although it lies under another home folder. No quiet
    // period is waited for, so the entry must come from the table and not from a scan.
    EXPECT_EQ(env.mgr()->shareSongs().keys(), QStringList{stored});
}

// The folder is made with the manager and left out of the device backup.
TEST(SharedSongs, FolderIsMadeOutOfTheBackup)
{
    platform::DeviceInfo device = platform::DeviceInfo::fromSystem();
    device.systemVersion = QStringLiteral("6.1");
    platform::DeviceInfo::setCurrent(device);
    {
        // The inner scope destroys the environment, and so shuts the manager down, before the real
        // device info is put back.
        ShareEnv env;
        ASSERT_FALSE(QFileInfo::exists(env.dir));
        env.mgr();
        EXPECT_TRUE(QFileInfo(env.dir).isDir());
        char value[16] = {};
        // getxattr() returns the length without a closing zero, or -1 on failure. The length
        // therefore bounds the text below, and a failure becomes an empty array that compares
        // unequal to "false".
        const ssize_t size =
            ::getxattr(QFile::encodeName(env.dir).constData(), "user.xdg.robots.backup", value, sizeof value);
        EXPECT_EQ(size < 0 ? QByteArray() : QByteArray(value, size), QByteArray("false"));
    }
    platform::DeviceInfo::setCurrent(std::nullopt);
}

TEST(SharedSongs, UploadHandOver)
{
    ShareEnv env;
    QList<int> actions;
    SongShareMgr::setActionCounter([&](int code) { actions << code; });
    int lowSpace = 0;
    platform::NotificationCenter::defaultCenter()->addObserver(QStringLiteral("not_enough_diskspace"), &lowSpace,
                                                               [&](const QString&, const QVariantMap&) { ++lowSpace; });
    // Plays one finished upload: a temporary file is written and closed, then handed over with the
    // name the sender gave. The free space is captured by value because the probe stays installed
    // after this lambda has returned.
    auto upload = [&](const QString& name, double freeGigabytes) {
        SongShareMgr::setFreeDiskSpaceProbe([freeGigabytes] { return freeGigabytes; });
        const QString temp = env.home.file(QStringLiteral("tmp/upload.part"));
        QDir().mkpath(QFileInfo(temp).absolutePath());
        QFile f(temp);
        f.open(QIODevice::WriteOnly);
        f.write("song");
        f.close();
        env.mgr()->newFileDidUpload(name, temp);
        return temp;
    };

    // The two figures lie on either side of the limit: 150 MB is about 0.146 GB and raises the
    // notice, 300 MB is about 0.293 GB and leaves the count at 1.
    upload(QStringLiteral("low.mp3"), 150.0 / 1024);
    EXPECT_EQ(lowSpace, 1);
    upload(QStringLiteral("fine.mp3"), 300.0 / 1024);
    EXPECT_EQ(lowSpace, 1);
    EXPECT_TRUE(QFile::exists(env.dir + QStringLiteral("/fine.mp3")));

    // Each name leads out of the folder: by a leading "..", by climbing further than it went down,
    // by ".." alone, or by an absolute path. The temporary file must be gone after a refusal too,
    // or refused uploads would pile up.
    for (const char* bad : {"../escape.mp3", "sub/../../x.mp3", "..", "/etc/x.mp3"}) {
        const QString temp = upload(QLatin1String(bad), 300.0 / 1024);
        EXPECT_FALSE(QFile::exists(temp)) << bad;
    }
    EXPECT_FALSE(QFile::exists(env.home.file(QStringLiteral("Documents/escape.mp3"))));
    EXPECT_EQ(actions, (QList<int>{234, 234})); // refused names count nothing
    // The hooks refer to locals of this test and are kept in static places. env was declared first
    // and is destroyed last, after actions and lowSpace, so the hooks must be taken out before the
    // test ends.
    platform::NotificationCenter::defaultCenter()->removeObserver(&lowSpace);
    SongShareMgr::setFreeDiskSpaceProbe({});
    SongShareMgr::setActionCounter({});
}

TEST(SharedSongs, UploadThroughTheRoutesLandsInTheFolderOnly)
{
    ShareEnv env;
    auto& lib = env;
    // Held here for the whole test because the server gets a bare pointer; declared before the
    // server, it is also released after it.
    const auto mgr = env.mgr();
    ASSERT_EQ(HTTPServer::httpServer()->fileResourceDelegate(), mgr.get());
    UploadServer server(mgr.get());
    auto c = server.client();
    // Since 7 and 256 share no factor, i * 7 runs through all 256 byte values, zero included, so a
    // transfer that treats the song as text would be noticed.
    std::string song(20000, '\0');
    for (size_t i = 0; i < song.size(); ++i)
        song[i] = char(i * 7);
    // Places what looks like the start of a multipart boundary inside the data, where a reader
    // must not cut. Seven bytes replace eight, so the song is 19,999 bytes long from here on.
    song.replace(9000, 8, "\r\n--xyz");

    auto res =
        c.Post("/files",
               httplib::MultipartFormDataItems{{"note", "hello", "", ""}, {"file", song, "up'load.mp3", "audio/mpeg"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "success");
    QFile stored(SongShareMgr::songShareDirPath() + QStringLiteral("/up'load.mp3"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll().toStdString(), song);

    for (const char* bad : {"../outside.mp3", "..", "sub/../../x.mp3"}) {
        auto refused = c.Post("/files", httplib::MultipartFormDataItems{{"file", "x", bad, "audio/mpeg"}});
        // Only an answer is required, whatever it says; the refusal itself is proved by the files
        // checked after the loop.
        ASSERT_TRUE(refused);
    }
    EXPECT_FALSE(QFile::exists(lib.home.file(QStringLiteral("Documents/outside.mp3"))));
    // Holds for the accepted upload as well as the refused ones: each must have left the temporary
    // folder.
    EXPECT_TRUE(QDir(platform::AppHome::tmpPath()).entryList(QDir::Files).isEmpty());

    // Form fields cannot name the file to move.
    QFile secret(lib.home.file(QStringLiteral("secret.txt")));
    secret.open(QIODevice::WriteOnly);
    secret.write("keep");
    secret.close();
    auto forged = c.Post("/files", ("file=stolen.mp3&tmpfilename=" + secret.fileName()).toStdString(),
                         "application/x-www-form-urlencoded");
    ASSERT_TRUE(forged);
    EXPECT_TRUE(QFile::exists(secret.fileName()));
    EXPECT_FALSE(QFile::exists(SongShareMgr::songShareDirPath() + QStringLiteral("/stolen.mp3")));
}

TEST(SharedSongs, PlayListEntriesSurviveTheMirrorRebuild)
{
    ShareEnv env;
    env.mgr();
    env.write(QStringLiteral("loved.mp3"));
    env.letQuietPeriodPass();
    const QString path = env.dir + QStringLiteral("/loved.mp3");
    ASSERT_TRUE(ManageMusicPlayList::AddMusic(path, QStringLiteral("Mine"), 1));
    g_isFinishedWriteBase = true;

    std::atomic<bool> done{false};
    // Reads the list all through the five rescans, so that a read is likely to fall into a moment
    // when the table is being rebuilt. The entry must not be lost through that.
    std::thread lister([&] {
        while (!done)
            ManageMusicPlayList::findMusicListInfoByListName(QStringLiteral("Mine"));
    });
    for (int i = 0; i < 5; ++i) {
        env.write(QStringLiteral("other%1.mp3").arg(i));
        env.letQuietPeriodPass();
    }
    // The flag must be set before the join, or the reader would loop for ever. A failed ASSERT in
    // the helpers above returns only from the helper, so this point is still reached and the
    // thread is joined.
    done = true;
    lister.join();
    EXPECT_EQ(env.changes.load(), 6);
    EXPECT_EQ(ManageMusicPlayList::findMusicListInfoCountByListName(QStringLiteral("Mine")), 1);
}

// On request: the whole folder is scanned at once and mirrored; files come in under plain names
// only; a single song's row goes in, and the songs of the working dictionary leave the table by
// name. The table's name comes from the settings.
TEST(SharedSongs, ScanCopyAndRowsOnRequest)
{
    ShareEnv env;
    std::atomic<int> scans{0};
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("share_song_scan_completed"), &scans,
        [&scans](const QString&, const QVariantMap&) { ++scans; });
    env.write(QStringLiteral("a.mp3"));
    env.write(QStringLiteral("sub/b.m4a"));
    env.write(QStringLiteral("notes.txt"));
    // The results are read straight after the call, with the clock still and no events processed,
    // so the scan and its notification must be finished when it returns.
    env.mgr()->scanShareSong();
    platform::NotificationCenter::defaultCenter()->removeObserver(&scans);
    EXPECT_EQ(scans.load(), 1);
    EXPECT_EQ(env.songNames(), (QStringList{"a", "b"}));
    EXPECT_EQ(ManageAllMusic::findMusicCountByOwer(1), 2);

    const QString source = env.home.file(QStringLiteral("source.mp3"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("song bytes");
    }
    // The rows run in order and build on each other: the first creates c.mp3, which makes the
    // second fail. The folder sub exists already because of b.m4a, so "sub/e.mp3" is refused for
    // its name and not for want of a folder.
    struct Copy {
        const char* name;
        QString from;
        bool copied;
    } copies[] = {{"c.mp3", source, true},
                  {"c.mp3", source, false}, // there already
                  {"../d.mp3", source, false},
                  {"sub/e.mp3", source, false},
                  {"", source, false},
                  {"f.mp3", env.home.file(QStringLiteral("missing.mp3")), false}};
    for (const Copy& c : copies)
        EXPECT_EQ(SongShareMgr::copyFileToShareDir(QLatin1String(c.name), c.from), c.copied) << c.name;
    EXPECT_EQ(LibraryDb::readFile(env.dir + QStringLiteral("/c.mp3")), QStringLiteral("song bytes"));
    // A refused copy must leave no file behind, not even an empty f.mp3 when its source does not
    // exist.
    for (const char* never : {"/../d.mp3", "/sub/e.mp3", "/f.mp3"})
        EXPECT_FALSE(QFile::exists(env.dir + QLatin1String(never))) << never;

    const QString c = env.dir + QStringLiteral("/c.mp3");
    EXPECT_TRUE(SongShareMgr::shareSongToAllMusicDB(SongShareMgr::tokenFileInfo(c)));
    EXPECT_TRUE(ManageAllMusic::createShareSongByName(QStringLiteral("c")));
    env.mgr()->addNewShareSong(c);
    EXPECT_EQ(env.songNames(), (QStringList{"a", "b"})) << "published by the next scan only";
    // The table holds three rows here, a and b from the scan and c from the single insert.
    // Reaching 0 shows that the working dictionary already has c, though shareSongs() does not
    // show it yet.
    env.mgr()->deleteAllShareSongFromAllMusicDB();
    EXPECT_EQ(ManageAllMusic::findMusicCountByOwer(1), 0);

    struct Table {
        QString stored, answer;
    } tables[] = {{QStringLiteral("Songs2"), QStringLiteral("Songs2")}, {QString(), QStringLiteral("ShareSong")}};
    // An empty setting falls back to "ShareSong". That row comes last, so the setting is left
    // empty at the end.
    for (const Table& t : tables) {
        ASSERT_TRUE(ConfigProtocol::setShareSongTableName(t.stored));
        EXPECT_EQ(SongShareMgr::sharesongTableName(), t.answer);
    }
}
