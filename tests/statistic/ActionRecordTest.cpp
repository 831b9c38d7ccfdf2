/*
 * Checks the text lines that the statistics action records produce. Each test fills a record's
 * fields, has it coded through render() and picks single values out of the resulting line with
 * values(); where the order or neighbourhood of pairs matters, it compares a piece of the line
 * instead. Part of a line comes from shared state outside the record, such as the settings, the
 * user source and the search context, so the tests set that state before they make the record. The
 * last tests cover the stored statistics GUID and the factory's choice of record type.
 */
#include "StatisticFixture.h"

#include "settings/OfflineMgr.h"
#include "statistic/CacheEndAction.h"
#include "statistic/DownloadAction.h"
#include "statistic/ExitAction.h"
#include "statistic/KeySearchAction.h"
#include "statistic/MubixCollectAction.h"
#include "statistic/MubixLoginAction.h"
#include "statistic/MubixPlayEndAciton.h"
#include "statistic/MubixRegistAction.h"
#include "statistic/MubixSharedAction.h"
#include "statistic/SongPlayAction.h"
#include "statistic/StartAction.h"
#include "statistic/StatisticAppState.h"
#include "statistic/UserActionRecordFactory.h"
#include "statistic/PageSwitchAction.h"

namespace {

class ActionRecordTest : public StatisticTest {};

// coding() has to run first, because recordContent() only hands back the line that coding() has
// built. The reference is not const since coding changes the record.
template <typename Record> QString render(Record& record)
{
    record.coding();
    return record.recordContent();
}

// The values of key in a line, in order.
QStringList values(const QString& line, const QString& key)
{
    // Matching the key together with its equals sign keeps "s" from matching "sty=". For
    // "z=1&a=2&z=1" and key "z" the result is {"1", "1"}. A missing key gives an empty list, while
    // a key with an empty value gives a list of one empty string; the tests rely on that
    // difference. Values stay escaped as they are in the line.
    QStringList out;
    for (const QString& pair : line.split(QLatin1Char('&'))) {
        if (pair.startsWith(key + QLatin1Char('=')))
            out.append(pair.mid(key.size() + 1));
    }
    return out;
}

} // namespace

TEST_F(ActionRecordTest, CommonPartSerialNumbersAndLogin)
{
    UserActionRecord::userActionRecordInit();
    SongPlayAction first;
    SongPlayAction second;
    const QString a = render(first);
    const QString b = render(second);
    EXPECT_EQ(values(a, "z"), QStringList({"1", "1"})) << "the same z in both halves";
    EXPECT_EQ(values(b, "z"), QStringList({"2", "2"}));
    // Before the loop below reports a login, the user id is "0", and lm and ltp are present but
    // empty.
    EXPECT_EQ(values(a, "i"), QStringList({"0", "0"}));
    EXPECT_EQ(values(a, "lm"), QStringList({"", ""}));
    EXPECT_EQ(values(a, "ltp"), QStringList({""}));
    EXPECT_EQ(values(a, "sid").at(0).size(), 32);
    EXPECT_TRUE(a.startsWith(QStringLiteral("sid=")));
    EXPECT_TRUE(a.contains(QStringLiteral("&n=768*1024&mid=") + QLatin1String(kDevice) + QStringLiteral("&hwm=iPad&e=IOS12&tv=1100&nw=")));

    struct Case {
        QString loginType;
        bool autoLogin;
        QString lm;
        QString ltp;
    };
    // The automatic flag alone picks lm, and the stored login type picks ltp. Type "7" has no
    // name, so its ltp pair stays in the line with an empty value.
    const Case cases[] = {{"1", true, "自动登陆", "新浪微博"}, {"0", false, "登陆", "QQ"}, {"7", false, "登陆", ""}};
    for (const Case& c : cases) {
        ConfigProtocol::setUserLoginType(c.loginType);
        StatisticUser::setSource([&c] {
            StatisticUser user;
            user.userID = QStringLiteral("42");
            user.isLogin = true;
            user.isAutoLogin = c.autoLogin;
            return user;
        });
        SongPlayAction record;
        const QString line = render(record);
        EXPECT_EQ(values(line, "lm"), QStringList({c.lm, c.lm})) << c.loginType.toStdString();
        EXPECT_EQ(values(line, "ltp"), QStringList({c.ltp}));
        EXPECT_EQ(values(line, "i"), QStringList({"42", "42"}));
    }
}

TEST_F(ActionRecordTest, KeySearchCarriesTheSearchContext)
{
    const auto log = UserActionMgr::shareInstance();
    // The keyword has five characters, two of them Chinese; the pairs ivar1 and ivar2 below are
    // expected to be 5 and 2.
    log->setM_keyword(QStringLiteral("周杰abc"));
    log->setM_costTime(120);
    log->setM_searchResult(QStringLiteral("成功"));
    KeySearchAction search;
    search.searchType = 1;
    search.errorCode = 1;
    const QString line = render(search);
    EXPECT_EQ(values(line, "kw"), QStringList({"周杰abc"}));
    EXPECT_EQ(values(line, "ivar1"), QStringList({"5"}));
    EXPECT_EQ(values(line, "ivar2"), QStringList({"2"}));
    EXPECT_EQ(values(line, "r"), QStringList({"关键字搜索", "关键字搜索"}));
    EXPECT_EQ(values(line, "svar1"), QStringList({"手动输入"}));
    // Comparing the end of the line pins the order of the last three pairs, which values() cannot
    // show.
    EXPECT_TRUE(line.endsWith(QStringLiteral("&ivar1=5&ivar2=2&ehc=1")));

    // A keyword from outside cannot add pairs to the line.
    log->setM_keyword(QStringLiteral("a&a=1000=b"));
    KeySearchAction other;
    other.searchType = 4;
    const QString escaped = render(other);
    // The separators inside the keyword become %26 and %3D. Unescaped, the line would split into
    // "kw=a" and a second a pair with the value "1000=b".
    EXPECT_EQ(values(escaped, "kw"), QStringList({"a%26a%3D1000%3Db"}));
    EXPECT_EQ(values(escaped, "a"), QStringList({"1030"}));
    EXPECT_EQ(values(escaped, "svar1"), QStringList({""}));
}

TEST_F(ActionRecordTest, CacheRecordsQualityAndKind)
{
    struct Case {
        quint32 mediaType;
        qint32 quality;
        QString sty;
        QString text;
    };
    // A quality number has to be read together with the media type: 2 is the standard grade for
    // audio but the high one for video, and 3 is high for audio but standard for video. Audio 3
    // and 4 share one text.
    const Case cases[] = {{1, 4, "音频", "高品音质"}, {1, 3, "音频", "高品音质"}, {1, 2, "音频", "标准音质"},
                          {1, 0, "音频", "流畅音质"}, {2, 2, "视频", "高清"},     {2, 3, "视频", "标清"}};
    for (const Case& c : cases) {
        CacheEndAction end;
        end.mediaType = c.mediaType;
        end.mediaQuality = c.quality;
        end.mediaDuration = 245;
        end.downLoadType = 1;
        const QString line = render(end);
        EXPECT_EQ(values(line, "sty"), QStringList({c.sty}));
        // svar1 occurs twice, first with the quality text and then with the download kind.
        EXPECT_EQ(values(line, "svar1"), QStringList({c.text, "P2P下载"}));
        EXPECT_EQ(values(line, "st"), QStringList({"245000"}));
        EXPECT_TRUE(values(line, "fo").isEmpty()) << "no source, no fo";
        // The sr pair is written for video only, directly after sty.
        EXPECT_EQ(line.contains(QStringLiteral("&sty=视频&sr=768*432")), c.mediaType == 2);
        EXPECT_EQ(values(line, "sn"), QStringList({"(null)"}));
    }
    // The quality is left unset here, and the line carries the same text as audio quality 0. With
    // a source set, fo appears between sty and svar1.
    CacheBeginAction begin;
    begin.mediaType = 1;
    begin.fromSource = QStringLiteral("乐库");
    const QString line = render(begin);
    EXPECT_TRUE(line.contains(QStringLiteral("&a=1020&b=下载开始&r=下载管理&fa=点击&sap=否&lt=否&sty=音频&fo=乐库&svar1=流畅音质")));
}

TEST_F(ActionRecordTest, PlayEndTimesAndFlags)
{
    MubixPlayEndAciton end;
    // The fractions show where each time is cut. The play time is multiplied first, so 12.3456
    // gives 12345. The others lose their fraction before the multiplication: 1700000000.75 gives
    // 1700000000000, 245.9 gives 245000 and 0.4 gives 0.
    end.palyTime = 12.3456;
    end.startTime = 1700000000.75;
    end.mediaTotalTime = 245.9;
    end.bufferTime = 0.4;
    end.sourceFrom = QStringLiteral("我喜欢/歌");
    end.isFromOffLineFile = true;
    const QString line = render(end);
    EXPECT_EQ(values(line, "spt"), QStringList({"12345"}));
    EXPECT_EQ(values(line, "svar1"), QStringList({"1700000000000"}));
    EXPECT_EQ(values(line, "st"), QStringList({"245000"}));
    EXPECT_EQ(values(line, "pbt"), QStringList({"0"}));
    // pb is 1 although pbt is cut to 0; the records below, which set none of the times, give 0.
    EXPECT_EQ(values(line, "pb"), QStringList({"1"}));
    EXPECT_TRUE(line.contains(QStringLiteral("&fo=我喜欢/歌&ivar1=1&fa=点击")));

    struct Case {
        QString source;
        bool offline;
        QStringList ivar1;
    };
    // The source decides whether ivar1 is written at all, and the offline flag only picks its
    // value. For the library or a null source the pair is missing even when the file is offline.
    const Case cases[] = {{"网络收藏", false, {"0"}}, {"乐库", true, {}}, {QString(), true, {}}};
    for (const Case& c : cases) {
        MubixPlayEndAciton record;
        record.sourceFrom = c.source;
        record.isFromOffLineFile = c.offline;
        const QString text = render(record);
        EXPECT_EQ(values(text, "ivar1"), c.ivar1);
        EXPECT_EQ(values(text, "pb"), QStringList({"0"}));
    }
}

TEST_F(ActionRecordTest, AccountAndCollectionRecords)
{
    struct LoginCase {
        qint32 type;
        QStringList sap;
        QString r;
    };
    // Types 0 and 6 have no text: sap is left out entirely, while r stays in the line with an
    // empty value.
    const LoginCase logins[] = {{5, {"是"}, "自动登录"}, {2, {"否"}, "手机号码登录"}, {0, {}, ""}, {6, {}, ""}};
    for (const LoginCase& c : logins) {
        MubixLoginAction login;
        login.loginType = c.type;
        const QString line = render(login);
        EXPECT_EQ(values(line, "sap"), c.sap);
        EXPECT_EQ(values(line, "r"), QStringList({c.r}));
    }
    // The registration type has no influence on r.
    for (const qint32 type : {0, 1, 5}) {
        MubixRegistAction regist;
        regist.registType = type;
        EXPECT_EQ(values(render(regist), "r"), QStringList({"Mubix帐号注册"}));
    }
    MubixSharedAction share;
    const QString shared = render(share);
    EXPECT_EQ(values(shared, "fo"), QStringList({"(null)"}));
    EXPECT_EQ(values(shared, "sh"), QStringList({""}));
    // Here the two r pairs differ: the first holds the page text, the second a 0.
    EXPECT_EQ(values(shared, "r"), QStringList({"分享", "0"}));

    MubixCollectAction like;
    like.isMyLike = true;
    like.mediaTotalTime = 245;
    const QString collect = render(like);
    EXPECT_TRUE(collect.contains(QStringLiteral("&a=1057&b=添加我喜欢&r=播放界面菜单")));
    // This record writes the time with six decimals and does not multiply it, unlike the 245000 of
    // the cache and play end records.
    EXPECT_EQ(values(collect, "st"), QStringList({"245.000000"}));
    EXPECT_TRUE(values(collect, "n").size() == 1) << "n only from the common part";

    ExitAction exit;
    EXPECT_TRUE(render(exit).contains(QStringLiteral("&b=退出&r=&fa=点击")));
    DownloadAction download;
    EXPECT_TRUE(render(download).endsWith(QStringLiteral("&ivar1=0")));
}

TEST_F(ActionRecordTest, StartActionAndStatisticsGuid)
{
    StatisticAppState::setStartUsedTime(1.5);
    ConfigProtocol::setIsOffline(true);
    // The offline setting is changed first and the old instance dropped afterwards, so that an
    // earlier instance cannot supply the previous state for ivar1.
    OfflineMgr::resetInstance();
    StartAction start;
    const QString line = render(start);
    EXPECT_EQ(values(line, "aid"), QStringList({"3", "3"}));
    // The start time of 1.5 goes out multiplied by 1000, with six decimals.
    EXPECT_EQ(values(line, "at"), QStringList({"1500.000000"}));
    EXPECT_EQ(values(line, "ivar1"), QStringList({"1"}));
    EXPECT_EQ(values(line, "svar1"), QStringList({"关联启动"}));
    EXPECT_EQ(values(line, "sn"), QStringList({"(null)"}));
    const QString guid = ConfigProtocol::guidStatistic().toString();
    ASSERT_EQ(guid.size(), 40);
    EXPECT_EQ(values(line, "c"), QStringList({guid}));
    QString rotated = QLatin1String(kDevice);
    bool isRotation = false;
    // Tries each split point, moving the first k characters to the end: "abcd" with k = 1 gives
    // "bcda". The unrotated id, k = 0, counts as a match too.
    for (int k = 0; k < rotated.size(); ++k)
        isRotation = isRotation || rotated.mid(k) + rotated.left(k) == guid;
    EXPECT_TRUE(isRotation);

    StartAction again;
    again.isManual = true;
    const QString next = render(again);
    EXPECT_EQ(values(next, "c"), QStringList({guid})) << "a stored GUID is never replaced";
    EXPECT_EQ(values(next, "svar1"), QStringList({"手动启动"}));
    // These values belong to the process and not to the record, so they are put back for the tests
    // that follow.
    StatisticAppState::setStartUsedTime(0);
    OfflineMgr::resetInstance();
}

namespace {

// Kind 0 makes the start record, 2 the page switch; any other kind makes none.
TEST_F(ActionRecordTest, TheFactoryMakesStartAndPageSwitchRecords)
{
    const auto factory = UserActionRecordFactory::shareInstance();
    EXPECT_EQ(factory, UserActionRecordFactory::shareInstance());
    struct Case {
        int kind;
        const char* type; // the record's "b" value, or nullptr for no record
    };
    for (const Case& c : {Case{0, nullptr}, Case{2, "页面切换"}, Case{1, nullptr}, Case{-1, nullptr}, Case{3, nullptr}}) {
        auto record = factory->createUerActionRecord(c.kind);
        // Kind 0 has to be handled before the type is looked at: its type is nullptr as well, and
        // it would otherwise land in the branch that expects no record.
        if (c.kind == 0) {
            // The cast of a null pointer gives null, so this assertion also stops the test before
            // an absent record is dereferenced.
            ASSERT_TRUE(dynamic_cast<StartAction*>(record.get())) << c.kind;
            EXPECT_EQ(values(render(*record), "aid"), QStringList({"3", "3"}));
        } else if (c.type) {
            ASSERT_TRUE(dynamic_cast<PageSwitchAction*>(record.get())) << c.kind;
            EXPECT_EQ(values(render(*record), "b"), QStringList({c.type}));
        } else {
            EXPECT_FALSE(record) << c.kind;
        }
    }
}

} // namespace
