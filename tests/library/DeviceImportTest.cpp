#include "AudioFiles.h"
#include "LibraryDb.h"
#include "support/LogCapture.h"
#include "support/ProcessEvents.h"

#include "foundation/CodePage.h"
#include "library/AppSongLists.h"
#include "library/DeviceMusicLibrary.h"
#include "library/HDLocalSyncMgr.h"
#include "library/HDitoolsMonitorData.h"
#include "library/LibraryFlags.h"
#include "library/ManageAllMusic.h"
#include "library/TagText.h"
#include "platform/ManualClock.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFile>

#include <taglib/textidentificationframe.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>

#include <cstdio>
#include <unistd.h>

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
        HDLocalSyncMgr::localSyncMgr()->openImports(); // as the application's start does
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

// The application in the background, as the import's read asks it; the test knows when the
// read waits there rather than guessing a time: a thread kept from running on a busy machine may
// not have begun in 100 ms.
class Background {
public:
    Background()
    {
        HDitoolsMonitorData::setBackgroundTest([this] {
            ++m_asked;
            return m_in.load();
        });
    }
    ~Background() { HDitoolsMonitorData::setBackgroundTest({}); }
    // True once the read has asked twice, which it does only while it waits; false after 10 s.
    bool waitedFor()
    {
        return processEventsUntil([this] { return m_asked.load() >= 2; }, 10000);
    }
    void end() { m_in = false; }

private:
    std::atomic<bool> m_in{true};
    std::atomic<int> m_asked{0};
};

// The library's watcher started again on a manual clock, counting the library's changes.
// Declared after the test's ImportEnv, so that it ends first.
struct Watching {
    Watching()
    {
        platform::Clock::setInstance(clock);
        watcher->removeNotify();
        watcher->registerNotify();
        QObject::connect(DeviceMusicLibrary::defaultMediaLibrary().get(), &DeviceMusicLibrary::libraryDidChange,
                         &counter, [this] { ++changes; });
    }
    ~Watching()
    {
        platform::NotificationCenter::defaultCenter()->removeObserver(&counter);
        watcher->removeNotify();
        platform::Clock::setInstance(nullptr);
    }
    // The application's answer from now on: an import whenever the watcher says the library
    // changed.
    void importOnNotice()
    {
        platform::NotificationCenter::defaultCenter()->addObserver(
            QStringLiteral("ipod_itools_senddatafinish"), &counter,
            [](const QString&, const QVariantMap&) { HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo(); });
    }
    // Lets the library be quiet for its time after the changes and waits for the import that
    // follows, the imports'th that posts saw.
    void importWhenQuiet(Posts& posts, int imports)
    {
        ASSERT_TRUE(processEventsUntil([&] { return clock->pendingTimers() > 0; }));
        clock->advance(HDitoolsMonitorData::kQuietMs);
        ASSERT_TRUE(
            processEventsUntil([&] { return posts.count("ipod_music_synch_data_already_to_db") == imports; }, 10000));
        HDLocalSyncMgr::localSyncMgr()->waitForWriter();
    }

    const std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    const std::shared_ptr<HDitoolsMonitorData> watcher = HDitoolsMonitorData::getHDitoolsMonitorDataInstance();
    QObject counter;
    int changes = 0;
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

// Names as old and new taggers write them: UTF-16 and UTF-8 frames say what their characters
// are; a Latin-1 frame holds a European name as Latin-1 or a Chinese one as GB 18030 bytes, and
// the tag's 8-bit frames together tell which.
TEST(DeviceImport, TagNamesReadAsTheirFramesWereWritten)
{
    ImportEnv env;
    struct Song {
        QString title, artist, album;
        bool chinese;
    };
    const Song songs[] = {
        {QStringLiteral("Army of Me"), QStringLiteral("Björk"), QStringLiteral("Post"), false},
        {QStringLiteral("Kickstart My Heart"), QStringLiteral("Mötley Crüe"), QStringLiteral("Dr. Feelgood"), false},
        {QStringLiteral("Hoppípolla"), QStringLiteral("Sigur Rós"), QStringLiteral("Takk..."), false},
        {QStringLiteral("Ace of Spades"), QStringLiteral("Motörhead"), QStringLiteral("Ace of Spades"), false},
        {QStringLiteral("Schrei nach Liebe"), QStringLiteral("Die Ärzte"), QStringLiteral("Die Bestie in Menschengestalt"),
         false},
        {QStringLiteral("La Vie en rose"), QStringLiteral("Édith Piaf"), QString(), false},
        {QStringLiteral("Niño"), QStringLiteral("Ñáñez"), QString(), false}, // "Ñá" alone reads as 厌
        {QStringLiteral("十年"), QStringLiteral("陈奕迅"), QStringLiteral("黑白灰"), true},
        {QStringLiteral("晴天"), QStringLiteral("周杰伦"), QStringLiteral("叶惠美"), true},
        {QStringLiteral("红豆"), QStringLiteral("王菲"), QStringLiteral("唱游"), true},
        {QStringLiteral("月亮代表我的心"), QStringLiteral("邓丽君"), QString(), true},
    };
    const std::pair<const char*, TagLib::String::Type> frames[] = {
        {"latin1", TagLib::String::Latin1}, {"utf16", TagLib::String::UTF16}, {"utf8", TagLib::String::UTF8}};
    // The frame's text: in a Latin-1 frame each byte of the name's legacy code page is one character.
    const auto frameText = [](const QString& name, bool chinese, TagLib::String::Type type) {
        if (type != TagLib::String::Latin1)
            return TagLib::String(name.toStdString(), TagLib::String::UTF8);
        const QByteArray bytes = chinese ? *CodePage::encode(name, CodePage::kGb18030) : name.toLatin1();
        return TagLib::String(bytes.toStdString(), TagLib::String::Latin1);
    };
    QHash<QString, const Song*> written;
    for (const auto& [frameName, type] : frames) {
        for (const Song& song : songs) {
            const QString path = QStringLiteral("%1/%2/%3.mp3").arg(env.music, QLatin1String(frameName), song.title);
            makeTaggedMp3(path, QString(), QString());
            TagLib::MPEG::File file(QFile::encodeName(path).constData());
            TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
            for (const auto& [id, value] : {std::pair{"TIT2", song.title}, {"TPE1", song.artist}, {"TALB", song.album}}) {
                if (value.isNull())
                    continue;
                auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, type);
                frame->setText(frameText(value, song.chinese, type));
                tag->addFrame(frame);
            }
            ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
            written.insert(path, &song);
        }
    }
    const auto items = DeviceMusicLibrary::defaultMediaLibrary()->songsQuery();
    ASSERT_EQ(items.size(), written.size());
    for (const auto& item : items) {
        const QString path = DeviceMusicLibrary::filePathForAssetURL(item.assetURL);
        const Song* song = written.value(path);
        ASSERT_TRUE(song) << path.toStdString();
        EXPECT_EQ(item.title, song->title) << path.toStdString();
        EXPECT_EQ(item.artist, song->artist) << path.toStdString();
        EXPECT_EQ(item.albumTitle, song->album) << path.toStdString();
    }
}

// A Latin-1 frame's bytes that are no GB 18030 text, and plain ASCII, stay as the frame holds
// them; GB 18030 bytes read as Chinese. A short European name alone, which the charset detector
// takes for GB 18030, stays Latin-1; a short Chinese name whose bytes are all Latin-1 letters
// still reads as Chinese, also beside a European name in the same tag.
TEST(DeviceImport, LatinFramesThatAreNoGb18030StayLatin)
{
    ImportEnv env;
    struct Case {
        const char* file;
        QByteArray titleBytes; // written as Latin-1 frames
        QString title;         // as the library reads it
        QByteArray artistBytes = {};
        QString artist = {};
    };
    const Case cases[] = {
        {"gb.mp3", QByteArray("\xb3\xc7\xca\xd0\xd6\xae\xb9\xe2"), QStringLiteral("城市之光")},
        {"latin.mp3", QByteArray("Caf\xe9 Noir"), QStringLiteral("Café Noir")},
        {"junk.mp3", QByteArray("\xff\xfe\x80"), QString::fromLatin1("\xff\xfe\x80")},
        {"plain.mp3", QByteArray("City Lights"), QStringLiteral("City Lights")},
        {"bjork.mp3", QByteArray("Bj\xf6rk"), QStringLiteral("Björk")},
        {"motorhead.mp3", QByteArray("Mot\xf6rhead"), QStringLiteral("Motörhead")},
        {"renee.mp3", QByteArray("Ren\xe9" "e"), QStringLiteral("Renée")},
        {"sunny.mp3", QByteArray("\xc7\xe7\xcc\xec"), QStringLiteral("晴天")},
        {"mixed.mp3", QByteArray("\xc7\xe7\xcc\xec"), QStringLiteral("晴天"), QByteArray("Bj\xf6rk"),
         QStringLiteral("Björk")},
    };
    for (const Case& c : cases) {
        const QString path = env.music + u'/' + QLatin1String(c.file);
        makeTaggedMp3(path, QString(), QString());
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        tag->setTitle(TagLib::String(c.titleBytes.toStdString(), TagLib::String::Latin1));
        if (!c.artistBytes.isEmpty())
            tag->setArtist(TagLib::String(c.artistBytes.toStdString(), TagLib::String::Latin1));
        ASSERT_TRUE(file.save());
    }
    QHash<QString, std::pair<QString, QString>> read;
    for (const auto& item : DeviceMusicLibrary::defaultMediaLibrary()->songsQuery())
        read.insert(DeviceMusicLibrary::filePathForAssetURL(item.assetURL), {item.title, item.artist});
    for (const Case& c : cases) {
        const auto [title, artist] = read.value(env.music + u'/' + QLatin1String(c.file));
        EXPECT_EQ(title, c.title) << c.file;
        if (!c.artistBytes.isEmpty()) {
            EXPECT_EQ(artist, c.artist) << c.file;
        }
    }
}

// Every song file of the folder is imported, hidden ones too (hidden folders stay out); one
// whose name no text can stand for is named in the log with the reason.
TEST(DeviceImport, OddlyNamedFilesAreImportedOrLogged)
{
    ImportEnv env;
    makeTaggedMp3(env.music + QStringLiteral("/..mp3"), QStringLiteral("Dots"), QStringLiteral("S"));
    makeTaggedMp3(env.music + QStringLiteral("/sub/.b.mp3"), QStringLiteral("Hidden"), QStringLiteral("S"));
    makeTaggedMp3(env.music + QStringLiteral("/.Trash/c.mp3"), QStringLiteral("Thrown away"), QStringLiteral("S"));
    makeTaggedMp3(env.music + QStringLiteral("/plain.mp3"), QStringLiteral("Plain"), QStringLiteral("S"));
    // "café.mp3" as a Latin-1 system wrote it: the byte E9 alone is no UTF-8.
    const QByteArray latinName = QFile::encodeName(env.music) + "/caf\xe9.mp3";
    ASSERT_EQ(::rename(QFile::encodeName(env.music + QStringLiteral("/plain.mp3")).constData(), latinName.constData()),
              0);
    makeTaggedMp3(env.music + QStringLiteral("/plain.mp3"), QStringLiteral("Plain"), QStringLiteral("S"));

    LogCapture log("mubix.library");
    QStringList titles;
    for (const auto& item : DeviceMusicLibrary::defaultMediaLibrary()->songsQuery())
        titles << item.title;
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Dots"), QStringLiteral("Hidden"), QStringLiteral("Plain")}));
    EXPECT_EQ(log.linesWith({QStringLiteral("caf"), QStringLiteral("not named in UTF-8")}).size(), 1)
        << log.lines().join(u'\n').toStdString();
    ::unlink(latinName.constData()); // Qt, which removes the home, sees no such name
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
    Watching watching;
    const auto& clock = watching.clock;
    Posts posts;
    auto drop = [&](const char* name) {
        const int before = watching.changes;
        QFile f(env.music + QLatin1Char('/') + QLatin1String(name));
        f.open(QIODevice::WriteOnly);
        f.close();
        ASSERT_TRUE(processEventsUntil([&] { return watching.changes > before; }));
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
}

TEST(DeviceImport, FolderChangeLeadsToANewImport)
{
    ImportEnv env;
    Watching watching;
    Posts posts;
    g_isFinishedWriteBase = true;
    env.importAndWait(posts);
    ASSERT_EQ(ManageAllMusic::iPodcount(), 0);
    watching.importOnNotice();

    makeTaggedMp3(env.home.file(QStringLiteral("new.mp3")), QStringLiteral("New"), QStringLiteral("S"));
    QFile::rename(env.home.file(QStringLiteral("new.mp3")), env.music + QStringLiteral("/new.mp3"));
    watching.importWhenQuiet(posts, 2);
    EXPECT_EQ(ManageAllMusic::iPodcount(), 1);
}

// A music folder that is not there is watched for from the nearest folder above it: its making
// is a change (whatever it holds by then is new), and so is each file put in it afterwards; one
// removed and made again is watched again. A file written beside it, or a folder made on the way
// to it, is no change. Its songs are imported when the library has been quiet.
TEST(DeviceImport, AMusicFolderIsWatchedFromWhenItIsMade)
{
    ImportEnv env;
    const QString music = env.home.file(QStringLiteral("later/Music"));
    DeviceMusicLibrary::defaultMediaLibrary()->setMusicFolder(music);
    Watching watching;
    watching.importOnNotice();
    Posts posts;
    g_isFinishedWriteBase = true;
    const auto putSong = [&](const QString& name) {
        makeTaggedMp3(env.home.file(name), name, QStringLiteral("S"));
        ASSERT_TRUE(QFile::rename(env.home.file(name), music + QLatin1Char('/') + name));
    };

    QFile beside(env.home.file(QStringLiteral("beside.txt")));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    ASSERT_TRUE(QDir().mkdir(env.home.file(QStringLiteral("later"))));
    ASSERT_TRUE(QDir().mkdir(music));
    ASSERT_TRUE(processEventsUntil([&] { return watching.changes > 0; }));
    EXPECT_EQ(watching.changes, 1) << "a file beside the folder, or a folder on the way to it, is no change";

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"a song put in it", [&] { putSong(QStringLiteral("first.mp3")); }},
        {"the folder removed", [&] { QDir(music).removeRecursively(); }},
        {"the folder made again", [&] { QDir().mkdir(music); }},
        {"a song put in it again", [&] { putSong(QStringLiteral("second.mp3")); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = watching.changes;
        step.act();
        ASSERT_TRUE(processEventsUntil([&] { return watching.changes > before; }));
    }
    watching.importWhenQuiet(posts, 1);
    EXPECT_EQ(ManageAllMusic::iPodcount(), 1);
}

TEST(DeviceImport, ReadPausesInTheBackground)
{
    ImportEnv env;
    makeTaggedMp3(env.music + QStringLiteral("/a.mp3"), QStringLiteral("A"), QStringLiteral("S"));
    Background background;
    Posts posts;
    g_isFinishedWriteBase = true;
    std::thread requester([] { HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo(); });
    EXPECT_TRUE(background.waitedFor());
    EXPECT_EQ(posts.count("ipod_music_synch_finish"), 0);
    EXPECT_TRUE(HDLocalSyncMgr::localSyncMgr()->isMusicListUpdating());
    background.end();
    requester.join();
    EXPECT_EQ(posts.count("ipod_music_synch_finish"), 1);
    ASSERT_TRUE(processEventsUntil([&] { return posts.count("ipod_music_synch_data_already_to_db") == 1; }, 10000));
}

// A list read while an import reads the folder (the local music list at start-up) finds the
// rows of the last import: the old rows go with the new ones coming, in the writer's transaction.
TEST(DeviceImport, TheOldRowsStayUntilTheNewOnesAreWritten)
{
    ImportEnv env;
    makeTaggedMp3(env.music + QStringLiteral("/a.mp3"), QStringLiteral("A"), QStringLiteral("S"));
    Posts posts;
    g_isFinishedWriteBase = true;
    env.importAndWait(posts);
    ASSERT_EQ(ManageAllMusic::iPodcount(), 1);
    makeTaggedMp3(env.music + QStringLiteral("/b.mp3"), QStringLiteral("B"), QStringLiteral("S"));
    Background background;
    std::thread requester([] { HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo(); });
    // The read waits at the first file while the application is in the background.
    EXPECT_TRUE(background.waitedFor());
    EXPECT_TRUE(HDLocalSyncMgr::localSyncMgr()->isMusicListUpdating());
    EXPECT_EQ(ManageAllMusic::iPodcount(), 1) << "the library's songs went while the folder was read";
    EXPECT_EQ(ManageAllMusic::findMusicsONIpadByOwer(ManageAllMusic::OriginDevice).size(), 1);
    background.end();
    requester.join();
    ASSERT_TRUE(processEventsUntil([&] { return posts.count("ipod_music_synch_data_already_to_db") == 2; }, 10000));
    HDLocalSyncMgr::localSyncMgr()->waitForWriter();
    EXPECT_EQ(ManageAllMusic::iPodcount(), 2);
}

// The application's end stops an import paused in the background at once: the requester
// returns without the read's notice and without writing, the import is idle again, and no import
// starts until imports are opened again; then one runs whole.
TEST(DeviceImport, AStopEndsAPausedImportAndHoldsOffTheNextUntilOpened)
{
    ImportEnv env;
    for (const char* name : {"a", "b", "c"})
        makeTaggedMp3(env.music + QStringLiteral("/%1.mp3").arg(QLatin1String(name)), QLatin1String(name),
                      QStringLiteral("S"));
    std::atomic<bool> background{true};
    HDitoolsMonitorData::setBackgroundTest([&] { return background.load(); });
    Posts posts;
    g_isFinishedWriteBase = true;
    const auto sync = HDLocalSyncMgr::localSyncMgr();
    std::atomic<bool> returned{false};
    std::thread requester([&] {
        sync->startSyncIpodInfo();
        returned = true;
    });
    ASSERT_TRUE(processEventsUntil([&] { return sync->isMusicListUpdating(); }));
    EXPECT_FALSE(processEventsUntil([&] { return returned.load(); }, 50)) << "the read did not pause";
    sync->stopImports();
    const bool ended = processEventsUntil([&] { return returned.load(); }, 10000);
    background = false; // lets an import that did not stop end, so the test goes on
    requester.join();
    ASSERT_TRUE(ended) << "the stop did not end the pause";
    sync->waitForWriter();
    EXPECT_EQ(posts.count("ipod_music_synch_finish"), 0);
    EXPECT_EQ(posts.count("ipod_music_synch_data_already_to_db"), 0);
    EXPECT_EQ(ManageAllMusic::iPodcount(), 0);
    EXPECT_FALSE(sync->isSynching());
    EXPECT_FALSE(sync->isMusicListUpdating());
    EXPECT_TRUE(g_isFinishedWriteBase);

    sync->startSyncIpodInfo();
    EXPECT_FALSE(sync->isWriterRunning());
    EXPECT_TRUE(posts.names.isEmpty()) << "an import started after the stop";
    sync->openImports();
    env.importAndWait(posts);
    EXPECT_EQ(ManageAllMusic::iPodcount(), 3);
}

// Refilling the dictionary alone reads the library as it is (an "Unknown Artist" stays) and
// leaves the table, the import's own list and the notifications alone.
TEST(DeviceImport, RefillingTheDictionaryAloneLeavesTheTable)
{
    ImportEnv env;
    makeTaggedMp3(env.music + QStringLiteral("/a.mp3"), QStringLiteral("Title A"), QStringLiteral("Singer"),
                  QStringLiteral("Album"), 2.0);
    makeTaggedMp3(env.music + QStringLiteral("/b.mp3"), QStringLiteral("Title B"), QStringLiteral("Unknown Artist"));
    makeTaggedMp3(env.music + QStringLiteral("/c.mp3"), QStringLiteral("Title C"), QString());
    Posts posts;
    HDLocalSyncMgr::localSyncMgr()->fillMusicList();

    QMap<QString, MusicInfoPtr> songs;
    {
        const auto lists = AppSongLists::instance();
        QMutexLocker l(&lists->downloadListLock());
        songs = lists->musicList();
    }
    ASSERT_EQ(songs.size(), 3);
    struct Case {
        const char* file;
        QString artist, title;
    } cases[] = {{"a.mp3", QStringLiteral("Singer"), QStringLiteral("Singer - Title A")},
                 {"b.mp3", QStringLiteral("Unknown Artist"), QStringLiteral("Unknown Artist - Title B")},
                 {"c.mp3", QString(), QStringLiteral("Title C")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString url = DeviceMusicLibrary::assetURLForPath(env.music + QLatin1Char('/') + QLatin1String(c.file));
        const MusicInfoPtr m = songs.value(url);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->artist(), c.artist);
        EXPECT_EQ(m->musictitle(), c.title);
        EXPECT_EQ(m->fileURL(), url);
        EXPECT_TRUE(m->songURL().isNull());
        EXPECT_TRUE(m->fileName().isNull());
        EXPECT_EQ(m->storeType(), 0);
    }
    EXPECT_EQ(songs.value(DeviceMusicLibrary::assetURLForPath(env.music + QStringLiteral("/a.mp3")))->album(),
              QStringLiteral("Album"));
    EXPECT_NEAR(songs.value(DeviceMusicLibrary::assetURLForPath(env.music + QStringLiteral("/a.mp3")))->duration(),
                2.0, 0.2);
    EXPECT_EQ(ManageAllMusic::iPodcount(), 0);
    EXPECT_TRUE(posts.names.isEmpty());
}

// The count after an import reads the music folder again; the application's end stops it between
// two files, and a count cut short is compared with nothing (no tip, no new import asked for).
TEST(DeviceImport, TheCountAfterAnImportEndsWithTheStop)
{
    ImportEnv env;
    for (const char* name : {"a", "b"})
        makeTaggedMp3(env.music + QStringLiteral("/%1.mp3").arg(QLatin1String(name)), QLatin1String(name),
                      QStringLiteral("S"));
    QCoreApplication::sendPostedEvents(); // the tip of an earlier test's import
    env.tips.clear();
    Posts posts;
    const auto watcher = HDitoolsMonitorData::getHDitoolsMonitorDataInstance();
    std::stop_source ending;
    ending.request_stop();
    watcher->syinFinish(ending.get_token());
    EXPECT_FALSE(processEventsUntil([&] { return !env.tips.isEmpty() || !posts.names.isEmpty(); }, 100))
        << env.tips.join(QLatin1Char(',')).toStdString() << posts.names.join(QLatin1Char(',')).toStdString();

    watcher->syinFinish(); // the dictionary is empty: the counts differ
    EXPECT_EQ(posts.count("ipod_itools_senddatafinish"), 1);
}
