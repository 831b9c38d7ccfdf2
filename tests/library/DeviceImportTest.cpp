#include "AudioFiles.h"
#include "LibraryDb.h"
#include "support/ProcessEvents.h"

#include "library/AppSongLists.h"
#include "library/DeviceMusicLibrary.h"
#include "library/HDLocalSyncMgr.h"
#include "library/HDitoolsMonitorData.h"
#include "library/LibraryFlags.h"
#include "library/ManageAllMusic.h"
#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"

#include <QFile>

#include <random>

namespace {

// Counts the posts of the import's notifications while it lives.
struct Posts {
    Posts()
    {
        for (const char* name : {"ipod_music_synch_finish", "ipod_syn_end", "ipod_music_synch_data_already_to_db",
                                 "ipod_itools_senddatafinish", "ipod_music_synchfinish_for_playView"})
            platform::NotificationCenter::defaultCenter()->addObserver(QLatin1String(name), this,
                                                                       [this](const QString& n, const QVariantMap&) {
                                                                           QMutexLocker l(&mutex);
                                                                           names << n;
                                                                       });
    }
    ~Posts() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }
    int count(const char* name)
    {
        QMutexLocker l(&mutex);
        return int(names.count(QLatin1String(name)));
    }
    QMutex mutex;
    QStringList names;
};

struct ImportEnv : LibraryDb {
    ImportEnv()
    {
        music = home.file(QStringLiteral("Music"));
        QDir().mkpath(music);
        DeviceMusicLibrary::defaultMediaLibrary()->setMusicFolder(music);
        HDitoolsMonitorData::setTipPresenter([this](const QString& t) { tips << t; });
        g_isIpodSyndingForPlayView = false;
        g_isStart = false;
    }
    ~ImportEnv()
    {
        HDLocalSyncMgr::localSyncMgr()->waitForWriter();
        HDitoolsMonitorData::setTipPresenter({});
        HDitoolsMonitorData::setBackgroundTest({});
        AppSongLists::instance()->reset();
    }
    void importAndWait(Posts& posts)
    {
        const int before = posts.count("ipod_music_synch_data_already_to_db");
        HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo();
        ASSERT_TRUE(
            processEventsUntil([&] { return posts.count("ipod_music_synch_data_already_to_db") > before; }, 10000));
        HDLocalSyncMgr::localSyncMgr()->waitForWriter();
    }
    QString music;
    QStringList tips;
};

} // namespace

TEST(DeviceImport, MirrorsTheMusicFolder)
{
    ImportEnv env;
    makeTaggedMp3(env.music + QStringLiteral("/a.mp3"), QStringLiteral("Title A"), QStringLiteral("Singer"),
                  QStringLiteral("Album"), 2.0);
    makeTaggedMp3(env.music + QStringLiteral("/sub/b.mp3"), QStringLiteral("Title B"),
                  QStringLiteral("Unknown Artist"));
    makeTaggedMp3(env.music + QStringLiteral("/c.mp3"), QStringLiteral("Title C"), QString());
    QFile notes(env.music + QStringLiteral("/notes.txt"));
    notes.open(QIODevice::WriteOnly);
    notes.write("not a song");
    notes.close();
    ManageAllMusic::createWithMusicName(
        {QStringLiteral("stale"), {}, {}, QStringLiteral("ipod-library://item/gone"), {}, 1, 0, 0, 0, 0, 0, {}, {}, 0});

    Posts posts;
    g_isFinishedWriteBase = true;
    env.importAndWait(posts);

    EXPECT_EQ(posts.count("ipod_music_synch_finish"), 1);
    EXPECT_TRUE(g_isFinishedWriteBase);
    EXPECT_EQ(ManageAllMusic::iPodcount(), 3);
    const auto songs = ManageAllMusic::findMusicsONIpadByOwer(0);
    ASSERT_EQ(songs.size(), 3);
    const MusicInfoPtr a = songs.value(DeviceMusicLibrary::assetURLForPath(env.music + QStringLiteral("/a.mp3")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->musictitle(), QStringLiteral("Singer - Title A"));
    EXPECT_EQ(a->album(), QStringLiteral("Album"));
    EXPECT_NEAR(a->duration(), 2.0, 0.2);
    const MusicInfoPtr b = songs.value(DeviceMusicLibrary::assetURLForPath(env.music + QStringLiteral("/sub/b.mp3")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->artist(), QStringLiteral(""));
    EXPECT_EQ(b->musictitle(), QStringLiteral("Title B"));
    EXPECT_TRUE(processEventsUntil([&] { return !env.tips.isEmpty(); })); // counts agree
    // An import an earlier test of this process paused may end here too; each says the same.
    env.tips.removeDuplicates();
    EXPECT_EQ(env.tips, QStringList{QStringLiteral("同步完成")});
}

// Latin-1 frames that hold GB 18030 bytes read as Chinese; real Latin-1 and bytes that are no GB
// 18030 text stay as they are.
TEST(DeviceImport, LatinFramesOfChineseBytesReadAsGb18030)
{
    ImportEnv env;
    struct Case {
        const char* file;
        QByteArray frameBytes; // written as a Latin-1 frame
        QString title;         // as the library reads it
    };
    const Case cases[] = {
        {"gb.mp3", QByteArray("\xb3\xc7\xca\xd0\xd6\xae\xb9\xe2"), QStringLiteral("城市之光")},
        {"mixed.mp3", QByteArray("City \xb9\xe2 Lights"), QStringLiteral("City 光 Lights")},
        {"latin.mp3", QByteArray("Caf\xe9 Noir"), QStringLiteral("Café Noir")},
        {"junk.mp3", QByteArray("\xff\xfe\x80"), QString::fromLatin1("\xff\xfe\x80")},
        {"plain.mp3", QByteArray("City Lights"), QStringLiteral("City Lights")},
    };
    for (const Case& c : cases) {
        const QString path = env.music + u'/' + QLatin1String(c.file);
        makeTaggedMp3(path, QString(), QString());
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        file.ID3v2Tag(true)->setTitle(TagLib::String(c.frameBytes.toStdString(), TagLib::String::Latin1));
        ASSERT_TRUE(file.save());
    }
    DeviceMusicLibrary::defaultMediaLibrary()->setMusicFolder(env.music);
    QHash<QString, QString> titles;
    for (const auto& item : DeviceMusicLibrary::defaultMediaLibrary()->songsQuery())
        titles.insert(DeviceMusicLibrary::filePathForAssetURL(item.assetURL), item.title);
    for (const Case& c : cases)
        EXPECT_EQ(titles.value(env.music + u'/' + QLatin1String(c.file)), c.title) << c.file;
}

// Only files with sound that TagLib reads are songs, each with the length its bytes really hold.
TEST(DeviceImport, OnlyReadableAudioIsASongWithTheLengthItHolds)
{
    ImportEnv env;
    makeTaggedMp3(env.music + QStringLiteral("/whole.mp3"), QStringLiteral("Whole"), QStringLiteral("S"), QString(),
                  4.0);
    QFile whole(env.music + QStringLiteral("/whole.mp3"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    std::mt19937 random(25); // the same bytes at every run
    for (char& b : noise)
        b = char(random());
    const std::pair<const char*, QByteArray> files[] = {
        {"cut.mp3", bytes.left(bytes.size() / 2)}, // a download that stopped half-way
        {"noise.mp3", noise},
        {"noise.m4a", noise},
        {"noise.ogg", noise},
        {"empty.mp3", QByteArray()},
    };
    for (const auto& [name, content] : files) {
        QFile f(env.music + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    Posts posts;
    g_isFinishedWriteBase = true;
    env.importAndWait(posts);
    const auto songs = ManageAllMusic::findMusicsONIpadByOwer(0);
    EXPECT_EQ(songs.size(), 2) << QStringList(songs.keys()).join(QLatin1Char(' ')).toStdString();
    const MusicInfoPtr full =
        songs.value(DeviceMusicLibrary::assetURLForPath(env.music + QStringLiteral("/whole.mp3")));
    const MusicInfoPtr cut = songs.value(DeviceMusicLibrary::assetURLForPath(env.music + QStringLiteral("/cut.mp3")));
    ASSERT_TRUE(full && cut);
    EXPECT_NEAR(full->duration(), 4.0, 0.2);
    EXPECT_NEAR(cut->duration(), 2.0, 0.3);
}

TEST(DeviceImport, RequestBeforeStartUpDoesNothing)
{
    ImportEnv env;
    makeTaggedMp3(env.music + QStringLiteral("/a.mp3"), QStringLiteral("A"), QStringLiteral("S"));
    Posts posts;
    g_isFinishedWriteBase = false;
    HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo();
    EXPECT_EQ(posts.count("ipod_music_synch_finish"), 0);
    EXPECT_EQ(ManageAllMusic::iPodcount(), 0);
    g_isFinishedWriteBase = true;
}

TEST(DeviceImport, EmptyLibraryStillAnswers)
{
    ImportEnv env;
    Posts posts;
    g_isFinishedWriteBase = true;
    env.importAndWait(posts);
    EXPECT_EQ(posts.count("ipod_music_synch_finish"), 1);
    EXPECT_EQ(posts.count("ipod_itools_senddatafinish"), 0);
    EXPECT_EQ(ManageAllMusic::iPodcount(), 0);
}

TEST(DeviceImport, QuietPeriodAfterFolderChanges)
{
    ImportEnv env;
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    const auto watcher = HDitoolsMonitorData::getHDitoolsMonitorDataInstance();
    watcher->removeNotify();
    watcher->registerNotify();
    int changes = 0;
    QObject counter;
    QObject::connect(DeviceMusicLibrary::defaultMediaLibrary().get(), &DeviceMusicLibrary::libraryDidChange, &counter,
                     [&] { ++changes; });
    Posts posts;
    auto drop = [&](const char* name) {
        const int before = changes;
        QFile f(env.music + QLatin1Char('/') + QLatin1String(name));
        f.open(QIODevice::WriteOnly);
        f.close();
        ASSERT_TRUE(processEventsUntil([&] { return changes > before; }));
    };

    drop("one");
    clock->advance(3000);
    drop("two");
    clock->advance(4999);
    EXPECT_EQ(posts.count("ipod_itools_senddatafinish"), 0);
    clock->advance(1);
    EXPECT_EQ(posts.count("ipod_itools_senddatafinish"), 1);

    g_isStart = true; // a requester's import is under way
    drop("three");
    clock->advance(5000);
    HDitoolsMonitorData::setBackgroundTest([] { return true; });
    g_isStart = false;
    drop("four");
    clock->advance(5000);
    EXPECT_EQ(posts.count("ipod_itools_senddatafinish"), 1);
    watcher->removeNotify();
    platform::Clock::setInstance(nullptr);
}

TEST(DeviceImport, FolderChangeLeadsToANewImport)
{
    ImportEnv env;
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    const auto watcher = HDitoolsMonitorData::getHDitoolsMonitorDataInstance();
    watcher->removeNotify();
    watcher->registerNotify();
    Posts posts;
    g_isFinishedWriteBase = true;
    env.importAndWait(posts);
    ASSERT_EQ(ManageAllMusic::iPodcount(), 0);
    // The application asks for an import whenever the watcher says the library changed.
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("ipod_itools_senddatafinish"), &env,
        [](const QString&, const QVariantMap&) { HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo(); });

    makeTaggedMp3(env.home.file(QStringLiteral("new.mp3")), QStringLiteral("New"), QStringLiteral("S"));
    QFile::rename(env.home.file(QStringLiteral("new.mp3")), env.music + QStringLiteral("/new.mp3"));
    ASSERT_TRUE(processEventsUntil([&] { return clock->pendingTimers() > 0; }));
    clock->advance(HDitoolsMonitorData::kQuietMs);
    ASSERT_TRUE(processEventsUntil([&] { return posts.count("ipod_music_synch_data_already_to_db") == 2; }, 10000));
    HDLocalSyncMgr::localSyncMgr()->waitForWriter();
    EXPECT_EQ(ManageAllMusic::iPodcount(), 1);

    platform::NotificationCenter::defaultCenter()->removeObserver(&env);
    watcher->removeNotify();
    platform::Clock::setInstance(nullptr);
}

TEST(DeviceImport, ReadPausesInTheBackground)
{
    ImportEnv env;
    makeTaggedMp3(env.music + QStringLiteral("/a.mp3"), QStringLiteral("A"), QStringLiteral("S"));
    std::atomic<bool> background{true};
    HDitoolsMonitorData::setBackgroundTest([&] { return background.load(); });
    Posts posts;
    g_isFinishedWriteBase = true;
    std::thread requester([] { HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo(); });
    EXPECT_FALSE(processEventsUntil([&] { return posts.count("ipod_music_synch_finish") > 0; }, 100));
    EXPECT_TRUE(HDLocalSyncMgr::localSyncMgr()->isMusicListUpdating());
    background = false;
    requester.join();
    EXPECT_EQ(posts.count("ipod_music_synch_finish"), 1);
    ASSERT_TRUE(processEventsUntil([&] { return posts.count("ipod_music_synch_data_already_to_db") == 1; }, 10000));
}
