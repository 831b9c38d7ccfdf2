/*
 * Pins down the rules of the account's value records with neither a service nor an event loop:
 * what a new record holds, what a reset or a copy leaves alone, and what survives the trip through
 * a map. The rights tests then set defaults by VIP type and ask the same record which download
 * qualities it offers. Each test builds its own records, so no state passes between them and their
 * order does not matter.
 */
#include "account/NetUserInfo.h"
#include "account/UserMessageInfo.h"
#include "account/UserRightInfo.h"

#include <gtest/gtest.h>

namespace {

// Sets 17 fields, the same number the saved map must hold. A saved field left out here would
// weaken the round trip, which would then compare one default with another. isInitFromLocal is not
// set, since reading from a map sets it.
NetUserInfo filledUser()
{
    NetUserInfo u;
    u.userID = "42";
    u.userName = "alice";
    u.grade = 3;
    u.email = "a@b.cn";
    u.musicCage = 7;
    u.errorCode = 5;
    u.headImageUrl = "http://h/i.png";
    u.userisVIP = 1;
    u.userSign = "s1gn";
    u.userVIPexpireData = "2030-01-01 00:00:00";
    u.userVIPType = 3;
    u.vipTypeName = "黄金VIP";
    u.vipbegin = 1700000000;
    u.vipexpire = 1900000000;
    u.vipcheckout = 9;
    u.nickName = "Al";
    u.isAutoLogin = true;
    return u;
}

} // namespace

TEST(UserRecord, NewRecordIsNobodyWithTheDefaultCloudAllowance)
{
    const NetUserInfo u;
    EXPECT_FALSE(u.isLogin());
    EXPECT_EQ(u.userID, "0");
    EXPECT_EQ(u.userVIPType, 65530u);
    EXPECT_EQ(u.userCloudCount(), 1000);
    EXPECT_EQ(u.userCloudSize(), 5242880u);
    EXPECT_FALSE(u.isDiamondUser());
    EXPECT_FALSE(u.isGoldUser());
}

// The type is looked at first: type 0 with the flag set gets nothing, and type 4 gets the large
// allowance although its flag is 0. With the flag at 0, types 0 and 65530 both fall back to the
// allowance of a new record.
TEST(UserRecord, CloudAllowanceFollowsVipTypeThenVipFlag)
{
    struct Case {
        quint32 type;
        qint32 isVip;
        qint32 count;
        quint32 size;
    };
    for (const Case& c : {Case{0, 1, 0, 0}, Case{0, 0, 1000, 5242880}, Case{4, 0, -1, 104857600},
                          Case{1, 1, -1, 104857600}, Case{65530, 0, 1000, 5242880}}) {
        NetUserInfo u;
        u.userVIPType = c.type;
        u.userisVIP = c.isVip;
        EXPECT_EQ(u.userCloudCount(), c.count) << c.type << "/" << c.isVip;
        EXPECT_EQ(u.userCloudSize(), c.size) << c.type << "/" << c.isVip;
    }
}

// The id, the VIP data and the automatic login go, and the type returns to 65530 as in a new
// record; the name and the signature stay readable after it.
TEST(UserRecord, ResetForgetsTheLoginButKeepsTheRest)
{
    NetUserInfo u = filledUser();
    u.reSet();
    EXPECT_FALSE(u.isLogin());
    EXPECT_EQ(u.userVIPType, 65530u);
    EXPECT_EQ(u.vipbegin, 0);
    EXPECT_EQ(u.nickName, "");
    EXPECT_FALSE(u.isAutoLogin);
    EXPECT_EQ(u.userName, "alice");
    EXPECT_EQ(u.userSign, "s1gn");
}

TEST(UserRecord, SavedFormReadsBackAsTheSameRecordFromLocal)
{
    const NetUserInfo u = filledUser();
    const QVariantMap saved = u.transformToDictionay();
    EXPECT_EQ(saved.size(), 17);
    NetUserInfo back = NetUserInfo::getUserInfoWithDictionary(saved);
    EXPECT_TRUE(back.isInitFromLocal);
    // The reader has marked the record as local, which the source never was, so the mark is
    // cleared before the two are compared.
    back.isInitFromLocal = false;
    EXPECT_EQ(back, u);

    // An e-mail that nothing has set gets no key in the map. The other way round, a missing name
    // reads back as null.
    NetUserInfo sparse;
    sparse.userName = QString();
    EXPECT_FALSE(sparse.transformToDictionay().contains("email"));
    EXPECT_TRUE(NetUserInfo::getUserInfoWithDictionary({}).userName.isNull());
}

TEST(UserRecord, CopyKeepsWhereTheRecordCameFrom)
{
    // An empty map is enough to get a record marked as local; the copy then brings the name but
    // must not overwrite that mark.
    NetUserInfo local = NetUserInfo::getUserInfoWithDictionary({});
    local.copyFromUserInfo(filledUser());
    EXPECT_TRUE(local.isInitFromLocal);
    EXPECT_EQ(local.userName, "alice");
}

// The state is 1 while just one of the two addresses is filled, whichever it is, and 2 once both
// hold the same one.
TEST(UserRecord, VerificationEmailState)
{
    UserMessageInfo m;
    EXPECT_EQ(m.isVerificationEmail(), 0);
    m.userloginemail = "x@y.cn";
    m.usersecureemail = "";
    EXPECT_EQ(m.isVerificationEmail(), 1);
    m.usersecureemail = "x@y.cn";
    EXPECT_EQ(m.isVerificationEmail(), 2);
    m.userloginemail = "";
    EXPECT_EQ(m.isVerificationEmail(), 1);
}

TEST(Rights, DefaultsByVipType)
{
    const UserRightInfo unknown;
    EXPECT_EQ(unknown.maxListenQuality, 3u);
    EXPECT_EQ(unknown.maxDownloadQuality, 2u);
    EXPECT_FALSE(unknown.canDownloadSQ);
    EXPECT_EQ(unknown.vipTypeName, "（信息异常，请重新登录）");
    EXPECT_FALSE(unknown.isFromNet);

    // Type 5 has no defaults of its own, so it gives the same rights as a record nobody has
    // filled.
    UserRightInfo r;
    r.setDefaultRightWithVipType(5);
    EXPECT_EQ(r, unknown);
    r.setDefaultRightWithVipType(0);
    EXPECT_EQ(r.maxDownloadQuality, 4u);
    EXPECT_TRUE(r.canDownloadSQ);
    EXPECT_FALSE(r.canListenSQ);
    EXPECT_EQ(r.vipTypeName, "免费用户");
    r.setDefaultRightWithVipType(2);
    EXPECT_TRUE(r.canListenSQ);
    EXPECT_EQ(r.restDownloadCount, -1);

    r.setNoFreeDefaultRightWithVipType(3);
    EXPECT_EQ(r.maxDownloadQuality, 3u);
    EXPECT_TRUE(r.needAskToServerForDown);
    EXPECT_EQ(r.totalDownloadCount, 150);
}

TEST(Rights, GovernTheDownloadQualitiesOffered)
{
    // File kinds of the download quality dialog: 1 m4a (fluent), 2 mp3, 3 high-quality mp3.
    UserRightInfo r;
    EXPECT_TRUE(r.mayDownloadFileKind(1));
    EXPECT_TRUE(r.mayDownloadFileKind(2));
    EXPECT_FALSE(r.mayDownloadFileKind(3)) << "nobody known: no high quality";
    EXPECT_FALSE(r.mayDownloadFileKind(0));

    // The type 0 defaults raise the ceiling from 2 to 4, which opens file kind 3. Quality 4 needs
    // canDownloadSQ as well as the ceiling, so clearing that flag closes 4 and leaves 3 open.
    r.setDefaultRightWithVipType(0);
    EXPECT_TRUE(r.mayDownloadFileKind(3));
    EXPECT_TRUE(r.mayDownloadQuality(4));
    r.canDownloadSQ = false;
    EXPECT_FALSE(r.mayDownloadQuality(4));
    EXPECT_TRUE(r.mayDownloadQuality(3));

    r.setNoFreeDefaultRightWithVipType(0);
    for (int kind : {1, 2, 3})
        EXPECT_FALSE(r.mayDownloadFileKind(kind)) << "may not keep charged songs";
}
