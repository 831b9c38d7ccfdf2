/*
 * Checks the clients that ask for an account's rights, for leave to download and for the charge
 * type of songs, against a local service. Rights and download messages travel packed in a binary
 * form, so the tests unpack what was sent and read it field by field; the hash check travels as
 * JSON. The demo's answers are routed first, and a test that needs a special reply routes its own
 * over them. Fetching rights raises on failure, whereas asking for a download and checking songs
 * through SongOpBLL turn failures into an ordinary result.
 */
#include "AccountFixture.h"
#include "DemoRights.h"
#include "account/SongOpBLL.h"
#include "account/ThreeBigHttpDao.h"
#include "account/UserRightHttpDao.h"
#include "cloud/CloudListSync.h"
#include "foundation/CProtocolStream.h"
#include "foundation/CodePage.h"
#include "foundation/StatisticInfo.h"
#include "settings/ConfigProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The rights server and the hash-information service answer as the demo's do; the server
// configuration names the rights server as host:port/path.
class RightsTest : public AccountTest {
protected:
    static constexpr const char* kRightsPath = "/userright";
    static constexpr const char* kHashPath = "/QueryNameInfo.asp";

    void SetUp() override
    {
        AccountTest::SetUp();
        useRightsServers(service.baseUrl().mid(int(qstrlen("http://"))) + kRightsPath);
        // Made before the routes, whose handlers use it on each request. It is new for each test,
        // so downloads used up in one do not lower the count in the next.
        rights = std::make_unique<DemoRights>(std::map<std::string, bool>{{"aaaa", true}, {"bbbb", false}});
        service.route("POST", kRightsPath, [this](const FakeService::Request& r) {
            return FakeService::Reply{200, rights->answer(r.body), "application/octet-stream", {}};
        });
        ThreeBigHttpDao::setAddress(service.url(kHashPath));
        service.route("POST", kHashPath, [this](const FakeService::Request& r) {
            return FakeService::Reply::json(rights->hashInfo(r.body));
        });
    }
    void TearDown() override
    {
        // The address is a static setting that outlives the fixture, so it is cleared while the
        // service it points to is still there.
        ThreeBigHttpDao::setAddress(QString());
        AccountTest::TearDown();
    }
    void useRightsServers(const QString& servers)
    {
        const QString user = service.url(kUserPath);
        // This replaces the whole server configuration, so the login address has to be answered
        // here too. The lambda holds copies of both strings because it is called after this method
        // has returned.
        CatalogueConfig::setServerConfig({[] { return true; },
                                          [user, servers](const QString& k) {
                                              if (k == QLatin1String("privilegeserver"))
                                                  return servers;
                                              return k == QLatin1String("userlogin") ? user : QString();
                                          },
                                          {}, {}});
    }
    // The rights server answers every request with this message, packed.
    void rightsAnswer(const QByteArray& message, int status = 200)
    {
        // Takes the place of the demo's answer on this path for the rest of the test. An empty
        // message is packed as well, so the cases with an HTTP error differ from the others in
        // status and not in form.
        service.route("POST", kRightsPath,
                      FakeService::Reply{status, CloudListSync::CloudProtocolPack(message), "application/octet-stream", {}});
    }
    // The last message the rights server received, unpacked.
    CProtocolStream lastMessage() const
    {
        // Starts at the first byte on each call, so a test has to read or skip the fields in the
        // order they were written.
        return CProtocolStream(CloudListSync::CloudProtocolUnPack(service.requestsTo(kRightsPath).last().body),
                               CodePage::kGb18030);
    }
    // The two times differ so that swapped fields would show. The check-out 0x105 does not fit in
    // one byte: only its low byte, 5, goes into the message.
    static NetUserInfo userOfType(quint32 vipType)
    {
        NetUserInfo user;
        user.userID = QStringLiteral("10001");
        user.userVIPType = vipType;
        user.vipbegin = 1000;
        user.vipexpire = 2000;
        user.vipcheckout = 0x105;
        return user;
    }
    // The values are given by position, in the order of the struct's fields. The hash is 16 raw
    // bytes, not hex text.
    static AskForSongInfo song(quint32 quality, const QString& name = QStringLiteral("晴天"))
    {
        return {name, QByteArray(16, '\x5a'), 128, quality, QStringLiteral("mp3")};
    }
    static SongInfoPtr songWithHash(const QString& hash)
    {
        auto s = std::make_shared<SongInfo>();
        s->setStrFileHash(hash);
        s->setFileName(hash + QStringLiteral(".mp3"));
        return s;
    }

    std::unique_ptr<DemoRights> rights;
};

} // namespace

TEST_F(RightsTest, RightsFollowTheVipTypeTheServerIsTold)
{
    struct Case {
        quint32 vipType;
        quint32 maxDownload;
        bool sq;
        qint32 downloadsLeft;
        QString name;
    };
    // The expected values are the server's answer, not the local defaults: type 0 may download up
    // to 2 here, while the default rights for type 0 allow 4.
    for (const Case& c : {Case{1, 4, true, -1, "钻石VIP"}, Case{3, 3, false, 150, "黄金VIP"}, Case{0, 2, false, -1, "免费用户"}}) {
        const UserRightInfo got = offMain(
            [&] { return UserRightHttpDao().getUserRightThrowHttpExceptionWithUserInfo(userOfType(c.vipType), kHeader); });
        EXPECT_EQ(got.maxDownloadQuality, c.maxDownload) << c.vipType;
        EXPECT_EQ(got.canDownloadSQ, c.sq) << c.vipType;
        EXPECT_EQ(got.restDownloadCount, c.downloadsLeft) << c.vipType;
        EXPECT_EQ(got.vipTypeName, c.name) << c.vipType;
        EXPECT_TRUE(got.isFromNet);
    }
    // 65530 is the type of a record nobody has filled. It ends in an error with its own code and
    // text, not in a set of rights.
    EXPECT_EQ(raised([&] { UserRightHttpDao().getUserRightThrowHttpExceptionWithUserInfo(userOfType(65530), kHeader); }),
              std::make_pair(qint64(152), QString("未知VIP类型")));
}

TEST_F(RightsTest, MessagesCarryTheClientAndAccountHeader)
{
    // The id in the header is taken from the process-wide user and not from the argument, so that
    // user must be in place before the ask.
    UserOpBLL::copyToShareUserInfo(userOfType(3));
    offMain([&] { return UserRightHttpDao().askForDownLoadWithSongInfo({}, userOfType(3), kHeader); });
    // Each read moves the position by the width of its field, so one field of the wrong size or in
    // the wrong place upsets the checks after it.
    CProtocolStream m = lastMessage();
    EXPECT_EQ(m.ReadUShort(), UserRightHttpDao::kDownloadCommand);
    EXPECT_EQ(m.ReadUChar(), StatisticInfo::urlplat() == "3" ? 3 : 2);
    EXPECT_EQ(m.ReadUShort(), StatisticInfo::appVersion().toUInt());
    EXPECT_EQ(m.ReadInt(), 10001) << "the process-wide user's id";
    EXPECT_EQ(m.ReadUShort(), StatisticInfo::channelFlag().toUInt());
    EXPECT_EQ(m.ReadInt(), 3);
    EXPECT_EQ(m.ReadLongLong(), 1000);
    EXPECT_EQ(m.ReadLongLong(), 2000);
    EXPECT_EQ(m.ReadUChar(), 5) << "the check-out's low byte";
    EXPECT_EQ(m.ReadByteString(), StatisticInfo::udid());
    EXPECT_EQ(m.ReadUShort(), 0) << "no songs";
    // Ending exactly at the size of the data shows that an empty song list writes its count and
    // nothing more.
    EXPECT_EQ(qsizetype(m.GetPos()), m.GetData().size()) << "nothing after the count";
    const auto request = service.requestsTo(kRightsPath).last();
    EXPECT_TRUE(request.headers.value("user-agent").endsWith("-User"));
}

TEST_F(RightsTest, RightsRefusalsAndFailuresRaiseWithTheirTexts)
{
    struct Case {
        QByteArray message;
        int httpStatus;
        qint64 code;
        QString text;
    };
    // The first byte is the server's code. 145 and 7 are raised as they are, 7 with the text for
    // codes without a definition. 144 announces rights, but only one byte follows, so reading them
    // fails with 999. An HTTP failure also gives 999, with the status added to the text.
    const Case cases[] = {
        {QByteArray(1, char(145)), 200, 145, "失败"},
        {QByteArray(1, char(7)), 200, 7, "无此错误码定义:"},
        {QByteArray(2, char(144)), 200, 999, "返回数据异常"}, // rights cut short
        {QByteArray(), 500, 999, "返回码不是200:500"},
    };
    for (const Case& c : cases) {
        rightsAnswer(c.message, c.httpStatus);
        EXPECT_EQ(raised([&] { UserRightHttpDao().getUserRightThrowHttpExceptionWithUserInfo(userOfType(1), kHeader); }),
                  std::make_pair(c.code, c.text))
            << c.message.toHex().toStdString();
    }
}

TEST_F(RightsTest, DownloadAsksAnswerTheServersVerdictAndNeverRaise)
{
    const auto ask = [&](const QList<AskForSongInfo>& songs, quint32 vipType) {
        return offMain([&] { return UserRightHttpDao().askForDownLoadWithSongInfo(songs, userOfType(vipType), kHeader); });
    };
    // Type 3 starts with 150 downloads, so two songs leave 148.
    AskForDownLoadRep rep = ask({song(2), song(3)}, 3);
    EXPECT_EQ(rep.status, 144u);
    EXPECT_EQ(rep.restDownloadCount, 148u);
    EXPECT_EQ(rep.tip, "容许");
    rep = ask({song(3)}, 0);
    EXPECT_EQ(rep.status, 145u);
    EXPECT_EQ(rep.tip, "您的帐号不能下载这个音质") << "the server's own text, in GB 18030";

    struct Case {
        QByteArray message;
        int httpStatus;
        quint32 status;
    };
    // A bare 143 keeps its code. A bare 144 allows the download but lacks the data that should
    // follow, so it is turned into the refusal 145, as is the HTTP failure. None of the three
    // brings a text, so the general one is used.
    for (const Case& c : {Case{QByteArray(1, char(143)), 200, 143}, Case{QByteArray(1, char(144)), 200, 145},
                          Case{QByteArray(), 503, 145}}) {
        rightsAnswer(c.message, c.httpStatus);
        rep = ask({song(1)}, 1);
        EXPECT_EQ(rep.status, c.status) << c.message.toHex().toStdString();
        EXPECT_EQ(rep.tip, "下载失败，稍后重试");
    }
    // Song fields as sent: the name in GB 18030, the hash bare.
    CProtocolStream m = lastMessage();
    // Skips the 32 bytes of fixed fields up to and including the check-out byte. The device id
    // after them carries its own length and has to be read to reach the song count. The message is
    // that of the last ask above, sent before its 503 came back.
    m.SetPos(2 + 1 + 2 + 4 + 2 + 4 + 8 + 8 + 1);
    m.ReadByteString();
    EXPECT_EQ(m.ReadUShort(), 1);
    EXPECT_EQ(m.ReadByteString(), "晴天");
    EXPECT_EQ(m.ReadMem(16), QByteArray(16, '\x5a'));
    EXPECT_EQ(m.ReadUShort(), 128);
    EXPECT_EQ(m.ReadUShort(), 1);
    EXPECT_EQ(m.ReadByteString(), "mp3");
}

TEST_F(RightsTest, RightsServerIsPickedFromTheConfiguredList)
{
    useRightsServers("h1:1,h2:2");
    QSet<QString> picked;
    // The server is picked anew on each call. With an even pick between two, 64 calls would miss
    // one of them with a chance of about 1 in 2^63.
    for (int i = 0; i < 64; ++i)
        picked << UserRightHttpDao::host_url();
    EXPECT_EQ(picked, (QSet<QString>{"http://h1:1", "http://h2:2"}));
    useRightsServers(",");
    EXPECT_EQ(UserRightHttpDao::host_url(), "http://") << "nothing to pick: the ask fails, the process goes on";
}

TEST_F(RightsTest, ChargeTypesComeFromTheFirstMatchingEntryWithoutCase)
{
    // The demo knows "aaaa" as charged and "bbbb" as free. The upper-case "AAAA" must still match,
    // and an unknown or empty hash must end as free.
    const QList<SongInfoPtr> songs{songWithHash("AAAA"), songWithHash("bbbb"), songWithHash("cccc"), songWithHash("")};
    const QList<SongInfoPtr> answered = offMain([&] { return SongOpBLL().checkSongChargeTypeWithUnKnSongs(songs); });
    // Compares pointers: the list returned holds the same songs in the same order, and the charge
    // type is written into them. That is why the types can be read from the original list.
    EXPECT_EQ(answered, songs);
    QList<qint32> types;
    for (const SongInfoPtr& s : songs)
        types << s->chargeType();
    EXPECT_EQ(types, (QList<qint32>{1, 0, 0, 0}));
    const auto request = QJsonDocument::fromJson(service.requestsTo(kHashPath).last().body).object();
    // The hash goes out as the song holds it; case is ignored only when the answer is matched.
    EXPECT_EQ(request.value("List").toArray().first().toObject(), (QJsonObject{{"Hash", "AAAA"}, {"Name", "AAAA.mp3"}}));
    EXPECT_TRUE(request.value("Version").isDouble());
    EXPECT_EQ(request.value("UserID").toInt(), 0);
    EXPECT_EQ(service.requestsTo(kHashPath).last().headers.value("user-agent").endsWith("-DOWN_SONG"), true);

    // Later entries for the same hash, and values of "Info" other than 1, change nothing.
    service.route("POST", kHashPath,
                  FakeService::Reply::json(R"({"List":[{"Hash":"aaaa","Info":2},{"Hash":"AAAA","Info":1},
                                                       {"Hash":"BBBB","Info":"1"}]})"));
    // The songs still carry their earlier types, so both change: the first goes from 1 to 0,
    // because its first entry says 2 and the later 1 is not looked at, and the second from 0 to 1,
    // as the text "1" counts like the number.
    offMain([&] { return SongOpBLL().checkSongChargeTypeWithUnKnSongs(songs); });
    EXPECT_EQ(songs[0]->chargeType(), 0);
    EXPECT_EQ(songs[1]->chargeType(), 1);
    // A single entry that is not wrapped in a list still counts.
    service.route("POST", kHashPath, FakeService::Reply::json(R"({"List":{"Hash":"cccc","Info":1}})"));
    offMain([&] { return SongOpBLL().checkSongChargeTypeWithUnKnSongs(songs); });
    EXPECT_EQ(songs[2]->chargeType(), 1);
}

TEST_F(RightsTest, AFailedHashCheckLeavesEverySongFree)
{
    const QList<SongInfoPtr> songs{songWithHash("aaaa")};
    // An HTTP error, JSON that is not an object and an object without a list all have to end the
    // same way.
    for (const FakeService::Reply& reply : {FakeService::Reply::text("", 500), FakeService::Reply::json("[1]"),
                                            FakeService::Reply::json(R"({"Other":1})")}) {
        // Set to unknown before each case, so that a 0 afterwards must come from this check and is
        // not left over from the one before.
        songs[0]->setChargeType(SongInfo::kChargeTypeUnknown);
        service.route("POST", kHashPath, reply);
        offMain([&] { return SongOpBLL().checkSongChargeTypeWithUnKnSongs(songs); });
        EXPECT_EQ(songs[0]->chargeType(), 0) << reply.body.toStdString();
    }
    // The last reply, an object without a list, is still routed. Asked directly, the lower layer
    // raises on it; SongOpBLL is what turns that error into free songs.
    EXPECT_EQ(raised([&] { ThreeBigHttpDao().checkIsThreeBigMusic(songs, NetUserInfo(), {}); }),
              std::make_pair(qint64(999), QString("返回数据异常")));
}
