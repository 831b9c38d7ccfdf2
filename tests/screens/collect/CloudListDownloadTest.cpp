#include "CollectFixture.h"

#include "catalogue/DownLoadUrlProtocol.h"
#include "commonview/HDEditSimpleTableView.h"
#include "download/DownloadMgr.h"
#include "foundation/MXCommonTools.h"
#include "screens/download/DownloadScreens.h"
#include "screens/download/HDDownTip.h"
#include "screens/collect/HDnetCollectionPlaylistView.h"
#include "screens/local/LocalScreenHooks.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The cloud list screens with the download manager behind them as the shell installs it: the
// quality dialog over the root view, and the song tracker at "/i/" giving each song's file on
// the fake service.
class CloudListDownload : public CollectScreenTest {
protected:
    void SetUp() override
    {
        CollectScreenTest::SetUp();
        DownLoadUrlProtocol::installSongURLServices();
        service.route("GET", "/i/", [this](const FakeService::Request& r) {
            const QString hash = r.query.value(QStringLiteral("hash"));
            const QByteArray body = bodies.value(hash);
            const QJsonObject o{{"status", body.isEmpty() ? 0 : 1},
                                {"url", service.url(QStringLiteral("/songs/%1.mp3").arg(hash))},
                                {"fileSize", body.size()},
                                {"bitRate", 128000},
                                {"extName", "mp3"},
                                {"timeLength", 200}};
            return FakeService::Reply::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
        });
        DownloadScreens::install([this] { return root(); });
        LocalScreenHooks::setCacheSongs([](const QList<SongInfoPtr>& songs) { DownloadScreens::cacheSongs(songs); });
    }
    void TearDown() override
    {
        settleWork();
        DownloadScreens::uninstall();
        LocalScreenHooks::reset();
        DownloadMgr::resetInstance();
        CollectScreenTest::TearDown();
    }

    // A song of the catalogue whose file the service holds: its hash is the file's MD5.
    std::shared_ptr<SongInfo> servedSong(const QString& name, int seed)
    {
        QByteArray body(60000 + seed, '\0');
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char((i * 31 + seed) >> 3);
        const QString hash = MXCommonTools::md5ToString(QCryptographicHash::hash(body, QCryptographicHash::Md5));
        bodies.insert(hash, body);
        service.serveFile(QStringLiteral("/songs/%1.mp3").arg(hash), body, "audio/mpeg");
        auto song = cloudSong(name, hash, quint32(body.size()));
        song->setStoreType(1);
        return song;
    }
    // The quality dialog over the root view, once it shows.
    HDDownTip* dialog()
    {
        HDDownTip* tip = nullptr;
        processEventsUntil([&] {
            advance(100);
            tip = qobject_cast<HDDownTip*>(root()->viewWithTag(HDDownTip::kTag));
            return tip && tip->superview() && !tip->isHidden();
        });
        return tip;
    }
    // Edit mode, every row chosen, then download.
    static void downloadAll(HDnetCollectionPlaylistView& list)
    {
        list.PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDnetCollectionPlaylistView::Edit);
        list.tableView()->selectAll(true);
        list.PageHeadViewTypeButtonTouhcUpInside(nullptr, nullptr, HDnetCollectionPlaylistView::Download);
    }
    static bool finished(int count)
    {
        return processEventsUntil([count] { return DownloadMgr::downloadMgr()->finishTaskCount() == count; }, 20000);
    }

    QHash<QString, QByteArray> bodies;
};

} // namespace

// A quality dialog cancelled once holds back no later download: the next one from the cloud
// list and a single one from a song list both finish.
TEST_F(CloudListDownload, ACancelledQualityDialogHoldsBackNoLaterDownload)
{
    const auto one = servedSong(QStringLiteral("a - one"), 1);
    const auto two = servedSong(QStringLiteral("b - two"), 2);
    controller()->addNetCloctionList("歌单");
    finish();
    HDaddMusicData::getHDaddMusicDataInstance()->addMoreMusicsToCollectionListOnThread({one}, "歌单");
    finish();
    auto lists = std::make_shared<HDNetCollectionViewController>();
    std::shared_ptr<HDnetCollectionPlaylistView> list;
    HDNetCollectionViewController::setPusher([&list](const std::shared_ptr<MubixHDViewController>& next) {
        list = std::dynamic_pointer_cast<HDnetCollectionPlaylistView>(next);
    });
    root()->addSubview(lists->view());
    lists->topViewWillAppear();
    lists->returnNextViewItemTag(1);
    ASSERT_TRUE(list);
    root()->addSubview(list->view());
    advance(300);
    ASSERT_EQ(list->tableView()->cellInfos().size(), 1);

    downloadAll(*list);
    HDDownTip* tip = dialog();
    ASSERT_TRUE(tip) << "the first download asks for the quality";
    tip->PressCancel();
    advance(400);
    EXPECT_EQ(DownloadMgr::downloadMgr()->allTaskCount(), 0);

    downloadAll(*list);
    tip = dialog();
    ASSERT_TRUE(tip) << "the download after a cancel asks again";
    tip->setQuality(HDDownTip::High);
    tip->PressOK();
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(DownloadMgr::downloadMgr()->finishDownTask().first()->songInfo()->strFileHash(), one->strFileHash());

    // The row button of a song list asks for one song, once the dialog has gone.
    advance(400);
    DownloadMgr::downloadMgr()->addPrepareDownTask(two);
    tip = dialog();
    ASSERT_TRUE(tip);
    tip->setQuality(HDDownTip::High);
    tip->PressOK();
    EXPECT_TRUE(finished(2)) << "the single download started";
}
