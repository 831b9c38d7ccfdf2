/*
 * Checks the worker that files songs into cloud lists, local lists and the download queue: what
 * each road takes, how many songs it counts and which message it leaves. The worker is one shared
 * instance, so the fixtures reset it around each test, and the second fixture also opens the
 * library database. Calls go straight to the worker or reach it as posts on the notification
 * centre, which also carries its own notices back to observers. Cloud adds are answered later, so
 * settle() must run before the controller's lists are read, while local adds can be checked at
 * once.
 */
#include "CloudFixture.h"

#include "cloud/AddAlertRecentData.h"
#include "foundation/alertinfo.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/ManageMusicPlayList.h"
#include "library/MyMusicData.h"
#include "statistic/UserActionMgr.h"
#include "support/FileSizeLimit.h"

namespace {

// Keeps the order of the entries, so a comparison also shows which target is the oldest.
QStringList keys(const QList<QPair<QString, QString>>& entries)
{
    QStringList out;
    for (const auto& entry : entries)
        out.append(entry.first);
    return out;
}

// Resetting on both sides keeps remembered targets, the batch flag and the last message from
// passing between tests, whichever ran before.
class AddTargets : public CloudServiceTest {
protected:
    void SetUp() override
    {
        CloudServiceTest::SetUp();
        AddAlertRecentData::resetInstance();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the worker goes while the cloud fixture still
        // stands.
        AddAlertRecentData::resetInstance();
        CloudServiceTest::TearDown();
    }
    // Asks for the instance at each use, so no test holds a worker from before a reset.
    static std::shared_ptr<AddAlertRecentData> worker() { return AddAlertRecentData::getAddAlertRecentData(); }
};

} // namespace

TEST_F(AddTargets, TheRecentMemoryKeepsFourCloudTargets)
{
    // Six calls with five names: E finds the memory full with A to D and pushes A out, then the
    // repeated C neither moves nor evicts, which leaves B, C, D, E.
    for (const char* name : {"网络A", "网络B", "网络C", "网络D", "网络E", "网络C"})
        worker()->setRecentDate(QString::fromUtf8(name));
    EXPECT_EQ(keys(worker()->getRecentData()), (QStringList{"网络B", "网络C", "网络D", "网络E"}));
    worker()->setRecentDate("本地L"); // pushes the oldest out, adds nothing
    EXPECT_EQ(keys(worker()->getRecentData()), (QStringList{"网络C", "网络D", "网络E"}));
    EXPECT_FALSE(worker()->getLocalRecentData());
    EXPECT_FALSE(worker()->isHaveLoacalRecentData());
    EXPECT_EQ(worker()->getNetRecentData()->size(), 3);

    // The notice gives the list's name without the 网络 prefix. With the flag "0" it renames: the
    // value at index 1 becomes "D2", while the key stays "网络D", as the last check of this test
    // shows.
    platform::NotificationCenter::defaultCenter()->post(
        "RECENTADD_NETLOAD", {{"OLD_VALUE", "D"}, {"NEW_VALUE", "D2"}, {"DELECT_ORNOT_VALUE", "0"}});
    EXPECT_EQ(worker()->getRecentData()[1].second, "D2");
    // With this other flag value, and no new name, the entry is dropped, so three targets become
    // two.
    platform::NotificationCenter::defaultCenter()->post("RECENTADD_NETLOAD",
                                                        {{"OLD_VALUE", "C"}, {"DELECT_ORNOT_VALUE", "%0.01@"}});
    EXPECT_EQ(keys(worker()->getRecentData()), (QStringList{"网络D", "网络E"}));
}

TEST_F(AddTargets, RecordsAndTheDownloadBatchFlag)
{
    worker()->setAddCachItem(true);
    // Reason 2 leaves the batch flag up; reason 20 takes it down.
    platform::NotificationCenter::defaultCenter()->post("DOWNLOAD_INFO", {{"DOWNLOAD_NOTIFY_REASON", 2}});
    EXPECT_TRUE(worker()->isAddCachItem());
    platform::NotificationCenter::defaultCenter()->post("DOWNLOAD_INFO", {{"DOWNLOAD_NOTIFY_REASON", 20}});
    EXPECT_FALSE(worker()->isAddCachItem());

    // The same name with different hashes: after three adds two entries remain and the newest is
    // last, so a repeated name does not pile up.
    const auto first = cloudSong("same", hashText(1));
    const auto second = cloudSong("same", hashText(2));
    worker()->setAddObject(first);
    worker()->setAddObject(cloudSong("other", hashText(3)));
    worker()->setAddObject(second);
    ASSERT_EQ(worker()->getAllAddArray().size(), 2);
    EXPECT_EQ(worker()->getAllAddArray().last(), second);

    worker()->setAllCachArray({first, second});
    worker()->setAllCachArray({second});
    EXPECT_EQ(worker()->getAllCachArray(), QList<std::shared_ptr<SongInfo>>{second}) << "replaced whole";
    worker()->setAlbumArray({first});
    EXPECT_EQ(worker()->getAlbumArray(), QList<std::shared_ptr<SongInfo>>{first});
}

TEST_F(AddTargets, TheBatchLoadingViewIsAskedForAndTakenAway)
{
    QStringList posts;
    // The lambda writes to a local list, so the observer must be removed before the test returns.
    platform::NotificationCenter::defaultCenter()->addObserver(
        "ADD_NETLOAD_VIEW", this, [&](const QString& n, const QVariantMap& i) { posts << n + " " + i.value("object").toString(); });
    platform::NotificationCenter::defaultCenter()->addObserver(
        "REMOVE_NETLOAD_VIEW", this, [&](const QString& n, const QVariantMap& i) { posts << n + " " + i.value("object").toString(); });
    AddAlertRecentData::showLoding();
    AddAlertRecentData::removeNetShow();
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    EXPECT_EQ(posts, (QStringList{"ADD_NETLOAD_VIEW manyCaching", "REMOVE_NETLOAD_VIEW manyCaching"}));
}

TEST_F(AddTargets, TheAllDownloadedTipIsPostedAsATipRecord)
{
    QList<alertinfo> posted;
    platform::NotificationCenter::defaultCenter()->addObserver(
        "ALERT_INFO", this, [&](const QString&, const QVariantMap& info) {
            // The tip travels as an alertinfo value inside the variant under "object", so it is
            // unpacked by type.
            posted.append(info.value("object").value<alertinfo>());
        });
    // The argument picks the wording: true for songs just added to the downloads, false for songs
    // already downloaded.
    worker()->showAlertView(true);
    worker()->showAlertView(false);
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[0].message(), "全部歌曲已添加下载！");
    EXPECT_EQ(posted[1].message(), "已下载全部歌曲！");
    for (const alertinfo& tip : posted) {
        EXPECT_EQ(tip.sec(), 2);
        EXPECT_EQ(tip.isChangePoint(), 0);
    }
}

TEST_F(AddTargets, CloudAddsGoByTagAndLeaveOutSongsTheCloudCannotHold)
{
    // Tag 1 names the default list even before a sync. The user's own lists follow from tag 2,
    // which is null until "Mine" exists.
    EXPECT_EQ(AddAlertRecentData::cloudListName(1), "默认收藏");
    EXPECT_TRUE(AddAlertRecentData::cloudListName(2).isNull());
    sync("42");
    controller()->addNetCloctionList("Mine");
    settle();
    EXPECT_EQ(AddAlertRecentData::cloudListName(2), "Mine");

    auto ipod = cloudSong("ipod", hashText(2));
    ipod->setSongURL("ipod-library://item/1");
    auto shared = cloudSong("shared", hashText(3));
    shared->setSongURL("/home/Documents/ShareSongs/x.mp3");
    // Of the four songs only "good" is taken: an iPod library address, a file under ShareSongs and
    // an empty hash each rule one out, hence the message's count of 1.
    worker()->addMoreMusicsToCollectionList({cloudSong("good", hashText(1)), ipod, shared, cloudSong("nohash", "")}, 2);
    settle();
    EXPECT_EQ(worker()->lastMessage(), "添加1首到网络收藏");
    EXPECT_EQ(controller()->ListInfoDict().value("Mine").size(), 1);

    // Every batch add is logged as a multiple add, one with no songs too.
    for (const QList<std::shared_ptr<SongInfo>>& songs : {QList{cloudSong("again", hashText(6))}, QList<std::shared_ptr<SongInfo>>{}}) {
        // Set back to 0 on each pass, so the 1 read below can only come from this add.
        UserActionMgr::shareInstance()->setM_addToType(0);
        worker()->addMoreMusicsToCollectionList(songs, 2);
        EXPECT_EQ(UserActionMgr::shareInstance()->addToType(), 1) << songs.size();
    }
    settle();

    // The refusal is known at once, so its message is read without settle(). The default list's
    // count of 1 at the end shows that this song never got there.
    worker()->addOneMusicToCollection(ipod, 1);
    EXPECT_EQ(worker()->lastMessage(), "暂时只支持mp3与非iPod歌曲的添加...");
    worker()->addOneMusicToCollection(cloudSong("one", hashText(5)), 1);
    settle();
    EXPECT_EQ(controller()->ListInfoDict().value("默认收藏").size(), 1);
}

namespace {

// The add targets with the library database open, for local lists.
class AddTargetsLocal : public AddTargets {
protected:
    void SetUp() override
    {
        AddTargets::SetUp();
        // The database has to be open before its tables can be changed, and the held music data is
        // reset last so that nothing from an earlier test's database stays.
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        MyMusicData::reset();
    }
    void TearDown() override
    {
        // The hooks are static and may refer to a test's local variables, so they must be gone
        // before another test runs.
        AddAlertRecentData::setDownloadHooks({});
        MyMusicData::reset();
        DataPersistenceFactory::reset();
        AddTargets::TearDown();
    }
    // The paths are sorted, so the checks depend on what a list holds and not on its row order.
    static QStringList held(const QString& list)
    {
        QStringList keys;
        for (const auto& row : ManageMusicPlayList::findMusicListInfoByListName(list))
            keys.append(row->MusicPath());
        keys.sort();
        return keys;
    }
};

// Songs made here are filed in local lists under their hash, unlike the song below that has a file
// path and no store type set here, which is filed under its path.
std::shared_ptr<SongInfo> online(const QString& name, int n)
{
    auto song = cloudSong(name, hashText(n));
    song->setStoreType(1);
    return song;
}

} // namespace

TEST_F(AddTargetsLocal, LocalTagsAddByKeyOnceAndCountWhatTheyAdd)
{
    ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName("L"));
    // Has to follow the creation of the list, so that "L" is there to be given tag 1.
    MyMusicData::setmubixmusicList();
    EXPECT_EQ(AddAlertRecentData::localListName(1), "L");
    EXPECT_TRUE(AddAlertRecentData::localListName(2).isNull());

    auto file = cloudSong("file", hashText(9));
    file->setSongURL("/music/file.mp3");
    worker()->addMusicsToLocalList({online("a", 1)}, 0, 1);
    EXPECT_EQ(worker()->lastMessage(), "歌曲收藏成功");
    // "a" is already in the list from the call before, so three songs given count as two added:
    // "b" and the file.
    EXPECT_EQ(worker()->doAddMoreMusicsToLocalList({online("a", 1), online("b", 2), file}, 1), 2);
    EXPECT_EQ(worker()->lastMessage(), "添加2首歌曲");
    EXPECT_EQ(held("L"), (QStringList{hashText(1), hashText(2)})); // songs with an all-music row
    // held() does not return the file, so its membership is asked for by its path.
    EXPECT_TRUE(ManageMusicPlayList::MusicIdIsInPlaylist("/music/file.mp3", "L"));
    // A tag naming no list adds nothing.
    EXPECT_EQ(worker()->doAddMoreMusicsToLocalList({online("c", 3)}, 5), 0);
}

// On a full disk no add to a local list is announced as done: each road says what failed, and
// the list holds nothing.
TEST_F(AddTargetsLocal, AddsTheDiskCannotKeepAreToldAsFailures)
{
    ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName("L"));
    MyMusicData::setmubixmusicList();
    const QList<std::shared_ptr<SongInfo>> two{online("a", 1), online("b", 2)};
    // The limit starts only after the list is made, since making it must write to the disk too.
    FileSizeLimit full(0);
    worker()->addMusicsToLocalList(two, 0, 1);
    EXPECT_EQ(worker()->lastMessage(), "收藏失败");
    // The return value counts the songs added and the message those that failed: 0 and 2.
    EXPECT_EQ(worker()->doAddMoreMusicsToLocalList(two, 1), 0);
    EXPECT_EQ(worker()->lastMessage(), "2首歌曲添加失败");
    EXPECT_TRUE(held("L").isEmpty());
}

TEST_F(AddTargetsLocal, RememberedCloudTargetsTakeOnlyMp3Files)
{
    sync("42");
    // The remembered name is the 网络 prefix followed by the list's name; it lands at index 0, which
    // the calls below pass.
    worker()->setRecentDate("网络默认收藏");
    auto mp3 = cloudSong("m", hashText(1));
    // The upper-case extension shows that the mp3 check ignores case.
    mp3->setSongURL("/music/m.MP3");
    auto m4a = cloudSong("n", hashText(2));
    m4a->setSongURL("/music/n.m4a");
    worker()->doAddMoreMusicsToRecent({mp3, m4a}, 0);
    settle();
    EXPECT_EQ(worker()->rencentAddNumStr(), "添加1首到网络收藏");
    EXPECT_EQ(controller()->ListInfoDict().value("默认收藏").size(), 1);
    worker()->addOneMusicToRecent({m4a}, 0, 0);
    EXPECT_EQ(worker()->lastMessage(), "暂时只支持mp3歌曲的添加...");
    worker()->doAddMoreMusicsToRecent({mp3}, 3); // outside the memory: nothing
    EXPECT_EQ(worker()->rencentAddNumStr(), "添加1首到网络收藏");
}

TEST_F(AddTargetsLocal, BatchDownloadPreparationGoesToTheDownloadManagerOnce)
{
    QList<QList<std::shared_ptr<SongInfo>>> batches;
    AddAlertRecentData::DownloadHooks hooks;
    // Stands in for the download manager's queue: only the song with the second hash counts as
    // queued already.
    hooks.isQueued = [](const QString& hash) { return hash == hashText(2); };
    hooks.addBetchPrepareDownTask = [&batches](const QList<std::shared_ptr<SongInfo>>& songs) { batches.append(songs); };
    AddAlertRecentData::setDownloadHooks(hooks);

    // The trailing dot is deliberate: the batch must receive the name without it.
    auto named = cloudSong("歌手 - 歌.", hashText(1));
    auto queued = cloudSong("queued.mp3", hashText(2));
    queued->setSongURL("/music/queued.mp3");
    worker()->doManyCach({named, queued, cloudSong("plain", hashText(3))});
    ASSERT_EQ(batches.size(), 1);
    // Three songs went in and the queued one was left out; the other two keep their order.
    ASSERT_EQ(batches[0].size(), 2);
    EXPECT_EQ(batches[0][0]->fileName(), "歌手 - 歌");
    EXPECT_EQ(batches[0][1]->fileName(), "plain");
    EXPECT_TRUE(worker()->isAddCachItem());
    // A second batch before the end is reported does nothing.
    worker()->addMoreMusicsToCashList({cloudSong("later", hashText(4))});
    // Gives a second batch time to show up, so the unchanged count of 1 means something.
    settle();
    EXPECT_EQ(batches.size(), 1);
    platform::NotificationCenter::defaultCenter()->post("DOWNLOAD_INFO", {{"DOWNLOAD_NOTIFY_REASON", 20}});
    // Nothing left to take: the flag goes and the message says so.
    worker()->doManyCach({queued});
    // A batch with nothing to hand over must not leave the flag up, or later batches would be held
    // back with no download to end them.
    EXPECT_FALSE(worker()->isAddCachItem());
    EXPECT_EQ(worker()->lastMessage(), "选择歌曲已下载");
}
