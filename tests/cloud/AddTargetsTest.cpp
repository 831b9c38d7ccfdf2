#include "CloudFixture.h"

#include "cloud/AddAlertRecentData.h"

namespace {

QStringList keys(const QList<QPair<QString, QString>>& entries)
{
    QStringList out;
    for (const auto& entry : entries)
        out.append(entry.first);
    return out;
}

class AddTargets : public CloudServiceTest {
protected:
    void SetUp() override
    {
        CloudServiceTest::SetUp();
        AddAlertRecentData::resetInstance();
    }
    void TearDown() override
    {
        AddAlertRecentData::resetInstance();
        CloudServiceTest::TearDown();
    }
    static std::shared_ptr<AddAlertRecentData> worker() { return AddAlertRecentData::getAddAlertRecentData(); }
};

} // namespace

TEST_F(AddTargets, TheRecentMemoryKeepsFourCloudTargets)
{
    for (const char* name : {"网络A", "网络B", "网络C", "网络D", "网络E", "网络C"})
        worker()->setRecentDate(QString::fromUtf8(name));
    EXPECT_EQ(keys(worker()->getRecentData()), (QStringList{"网络B", "网络C", "网络D", "网络E"}));
    worker()->setRecentDate("本地L"); // pushes the oldest out, adds nothing
    EXPECT_EQ(keys(worker()->getRecentData()), (QStringList{"网络C", "网络D", "网络E"}));
    EXPECT_FALSE(worker()->getLocalRecentData());
    EXPECT_FALSE(worker()->isHaveLoacalRecentData());
    EXPECT_EQ(worker()->getNetRecentData()->size(), 3);

    platform::NotificationCenter::defaultCenter()->post(
        "RECENTADD_NETLOAD", {{"OLD_VALUE", "D"}, {"NEW_VALUE", "D2"}, {"DELECT_ORNOT_VALUE", "0"}});
    EXPECT_EQ(worker()->getRecentData()[1].second, "D2");
    platform::NotificationCenter::defaultCenter()->post("RECENTADD_NETLOAD",
                                                        {{"OLD_VALUE", "C"}, {"DELECT_ORNOT_VALUE", "%0.01@"}});
    EXPECT_EQ(keys(worker()->getRecentData()), (QStringList{"网络D", "网络E"}));
}

TEST_F(AddTargets, RecordsAndTheDownloadBatchFlag)
{
    worker()->setAddCachItem(true);
    platform::NotificationCenter::defaultCenter()->post("DOWNLOAD_INFO", {{"DOWNLOAD_NOTIFY_REASON", 2}});
    EXPECT_TRUE(worker()->isAddCachItem());
    platform::NotificationCenter::defaultCenter()->post("DOWNLOAD_INFO", {{"DOWNLOAD_NOTIFY_REASON", 20}});
    EXPECT_FALSE(worker()->isAddCachItem());

    const auto first = cloudSong("same", hashText(1));
    const auto second = cloudSong("same", hashText(2));
    worker()->setAddObject(first);
    worker()->setAddObject(cloudSong("other", hashText(3)));
    worker()->setAddObject(second);
    ASSERT_EQ(worker()->getAllAddArray().size(), 2);
    EXPECT_EQ(worker()->getAllAddArray().last(), second);
}

TEST_F(AddTargets, CloudAddsGoByTagAndLeaveOutSongsTheCloudCannotHold)
{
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
    worker()->addMoreMusicsToCollectionList({cloudSong("good", hashText(1)), ipod, shared, cloudSong("nohash", "")}, 2);
    settle();
    EXPECT_EQ(worker()->lastMessage(), "添加1首到网络收藏");
    EXPECT_EQ(controller()->ListInfoDict().value("Mine").size(), 1);

    worker()->addOneMusicToCollection(ipod, 1);
    EXPECT_EQ(worker()->lastMessage(), "暂时只支持mp3与非iPod歌曲的添加...");
    worker()->addOneMusicToCollection(cloudSong("one", hashText(5)), 1);
    settle();
    EXPECT_EQ(controller()->ListInfoDict().value("默认收藏").size(), 1);
}
