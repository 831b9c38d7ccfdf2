#include "CollectFixture.h"

#include "lyrics/LyricFlags.h"
#include "support/CountedSyncs.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"

namespace {
using Worker = CollectScreenTest;

std::shared_ptr<SongInfo> librarySong(const QString& name, int n)
{
    auto song = cloudSong(name, hashText(n));
    song->setSongURL(QStringLiteral("ipod-library://item/%1").arg(n));
    return song;
}
// The texts the worker handed to the now-playing screen's tip; without the application they
// are logged.
QStringList playViewTips(const LogCapture& log)
{
    QStringList texts;
    const QString mark = QStringLiteral("tip for the now-playing screen: ");
    for (const QString& line : log.linesWith({mark}))
        texts << line.mid(line.indexOf(mark) + mark.size()).remove(u'"');
    return texts;
}
} // namespace

TEST_F(Worker, CloudAddsSendOnlySongsTheCloudTakes)
{
    auto* worker = HDaddMusicData::getHDaddMusicDataInstance();
    worker->addMoreMusicsToCollectionListOnThread({librarySong("x", 1), librarySong("y", 2)},
                                                  CloudMusicMenguData::kDefaultListName);
    EXPECT_EQ(shownTip(), "添加中,请稍候...");
    finish();
    EXPECT_EQ(shownTip(), "不支持所选歌曲");

    // One library song, one online song and one without a URL but with a hash: two go.
    auto noUrl = cloudSong("z", hashText(3));
    worker->addMoreMusicsToCollectionListOnThread({librarySong("x", 1), onlineSong("o", 4), noUrl},
                                                  CloudMusicMenguData::kDefaultListName);
    finish();
    EXPECT_EQ(shownTip(), "添加2首到网络收藏");
    EXPECT_EQ(songsOf(CloudMusicMenguData::kDefaultListName), (QStringList{"o.mp3", "z.mp3"}));
    // The result is taken down a second later.
    advance(1000);
    EXPECT_EQ(shownTip(), "");

    // Beyond the capacity the controller refuses and the worker says so.
    env->capacity = 2;
    worker->addMoreMusicsToCollectionListOnThread({onlineSong("p", 5)}, CloudMusicMenguData::kDefaultListName);
    finish();
    EXPECT_EQ(shownTip(), "歌曲添加失败");
}

TEST_F(Worker, SongsWaitForTheirNewListAndTheFirstSongsStay)
{
    auto* worker = HDaddMusicData::getHDaddMusicDataInstance();
    worker->setNetCollectionListAddDict("新", {onlineSong("first", 1)});
    worker->setNetCollectionListAddDict("新", {onlineSong("second", 2)});
    // A creation notice for a name nothing waits for changes nothing.
    controller()->addNetCloctionList("其他");
    finish();
    EXPECT_EQ(worker->waitAddDataDict().keys(), QStringList{"新"});
    controller()->addNetCloctionList("新");
    finish();
    EXPECT_EQ(songsOf("新"), QStringList{"first.mp3"});
    EXPECT_TRUE(worker->waitAddDataDict().isEmpty());
}

TEST_F(Worker, TipsReplaceEachOtherAndEarlyRemovalsAreNotCancelled)
{
    auto* worker = HDaddMusicData::getHDaddMusicDataInstance();
    worker->showTipsForNotChooseAddMusic();
    EXPECT_EQ(shownTip(), "你还没选择歌曲");
    advance(500);
    worker->showTipsForNotLogin();
    EXPECT_EQ(shownTip(), "您还没登录");
    advance(500); // the first tip's removal takes the second one off
    EXPECT_EQ(shownTip(), "");

    // A progress tip turns into its result in place.
    worker->showTipsForAddMusicView("添加中,请稍候...");
    HDtipsViewController* overlay = worker->tips();
    EXPECT_EQ(overlay->_tipLayer()->tipType(), HDTipsView::Indicator);
    worker->showTipsForAddMusicsFinish("完成");
    EXPECT_EQ(worker->tips(), overlay);
    EXPECT_EQ(overlay->_tipLayer()->tipType(), HDTipsView::Normal);
    EXPECT_EQ(shownTip(), "完成");
}

// On a full disk no song reaches the local list, and the tip says so instead of a count of
// added songs; once there is room the same songs go in as new ones.
TEST_F(Worker, LocalAddsTheDiskCouldNotKeepAreCountedAsFailed)
{
    ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("本地")));
    auto* worker = HDaddMusicData::getHDaddMusicDataInstance();
    const QList<SongInfoPtr> songs{onlineSong("a", 1), onlineSong("b", 2)};
    {
        FileSizeLimit full(0);
        EXPECT_EQ(worker->addMoreMusicsToLocalList(songs, QStringLiteral("本地")), 0);
    }
    finish();
    EXPECT_EQ(shownTip(), "2首歌曲添加失败");
    EXPECT_TRUE(localSongs(QStringLiteral("本地")).isEmpty());

    EXPECT_EQ(worker->addMoreMusicsToLocalList(songs, QStringLiteral("本地")), 2);
    finish();
    EXPECT_EQ(shownTip(), "添加2首歌曲");
    EXPECT_EQ(localSongs(QStringLiteral("本地")).size(), 2);
}

// From the now-playing screen a song another list holds (so its all-music row exists) is added
// and said to be added; only a list that holds it already says it was added before.
TEST_F(Worker, FromTheNowPlayingScreenASongOfAnotherListIsAddedNotCalledPresent)
{
    for (const char* list : {"甲", "乙"})
        ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName(QString::fromUtf8(list)));
    auto* worker = HDaddMusicData::getHDaddMusicDataInstance();
    const SongInfoPtr song = onlineSong("a", 1);
    ASSERT_EQ(worker->addMoreMusicsToLocalList({song}, QStringLiteral("甲")), 1);

    g_isPlayView = true;
    const struct {
        const char* name;
        int counted;
        QStringList tips;
    } steps[] = {
        {"held by another list", 1, {QStringLiteral("歌曲添加成功")}},
        {"held by this list", 0, {QStringLiteral("此歌曲已添加...")}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        LogCapture log("mubix.collect");
        EXPECT_EQ(worker->addMoreMusicsToLocalList({song}, QStringLiteral("乙")), step.counted);
        EXPECT_EQ(playViewTips(log), step.tips);
    }
    g_isPlayView = false;
    EXPECT_EQ(localSongs(QStringLiteral("乙")).size(), 1);
}

// The application's end waits for the worker's adding, and a commit waits for the disk: ten
// thousand songs added with a commit for each (and two questions) held the end for half a minute.
TEST_F(Worker, SongsAddedToALocalListAreCommittedTogether)
{
    const CountedSyncs disk;
    DataPersistenceFactory::reset();
    DataPersistenceFactory::dataPersistence()->initDataPersistence(); // through the counting disk
    ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("本地")));
    auto* worker = HDaddMusicData::getHDaddMusicDataInstance();
    QList<SongInfoPtr> songs;
    for (int n = 1; n <= 30; ++n)
        songs << onlineSong(QStringLiteral("s%1").arg(n), n);
    ASSERT_EQ(worker->addMoreMusicsToLocalList({songs.first()}, QStringLiteral("本地")), 1);
    songs << onlineSong(QStringLiteral("s30"), 30); // twice in one batch
    const int before = disk.syncs();

    // The song the list held and the second of the twice-given one are there already.
    EXPECT_EQ(worker->addMoreMusicsToLocalList(songs, QStringLiteral("本地")), 29);

    EXPECT_LE(disk.syncs() - before, 3) << "a commit for each song";
    EXPECT_EQ(localSongs(QStringLiteral("本地")).size(), 30);
    finish();
    EXPECT_EQ(shownTip(), "添加29首歌曲");
    DataPersistenceFactory::reset(); // closed while the counting disk it was opened through lives
}
