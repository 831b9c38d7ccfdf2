/*
 * Exercises the HTTP client for user logins on its own. A good reply is returned as a record
 * without touching the shared user. Failures are raised as a pair of code and text: the service's
 * own status when it answered, or 999 when the exchange itself failed.
 */
#include "AccountFixture.h"
#include "account/UserOpHttpDao.h"
#include "settings/HttpException.h"

using UserServiceClient = AccountTest;

TEST_F(UserServiceClient, LogsInByPasswordAndBySignToken)
{
    const UserOpHttpDao dao;
    const NetUserInfo byPassword =
        offMain([&] { return dao.loginThrowHttpExceptionWithUserName("demo", "demo123", kHeader); });
    EXPECT_EQ(byPassword.userID, "10001");
    EXPECT_FALSE(byPassword.isInitFromLocal);
    const auto request = service.requestsTo(kUserPath).last();
    EXPECT_EQ(request.query.value("cmd"), "404");
    EXPECT_TRUE(request.headers.value("user-agent").endsWith("-User"));

    // Signs in with the token from the password login, so the two calls have to run in this order.
    const NetUserInfo bySign =
        offMain([&] { return dao.loginThrowHttpExceptionWithUid("10001", byPassword.userSign, kHeader); });
    EXPECT_EQ(bySign.userName, "demo");
    EXPECT_EQ(UserOpBLL::shareUserInfo().userID, "0") << "the client stores nothing";
}

TEST_F(UserServiceClient, RaisesWithTheServicesStatusOrTheTransportCode)
{
    const UserOpHttpDao dao;
    // Only the code is compared; a wrong password carries the service's status 0.
    EXPECT_EQ(raised([&] { dao.loginThrowHttpExceptionWithUserName("demo", "nope", kHeader); }).first, 0);

    answerAlways(FakeService::Reply::json(R"({"status":3,"error":"no such open id"})"));
    EXPECT_EQ(raised([&] { dao.verifyThrowHttpExceptionOpenID("oid", 2, kHeader); }),
              std::make_pair(qint64(3), QString("no such open id")));

    // The body is empty here too, but the HTTP status is reported first.
    answerAlways(FakeService::Reply::text("", 500));
    EXPECT_EQ(raised([&] { dao.loginThrowHttpExceptionWithUid("1", "s", kHeader); }),
              std::make_pair(qint64(999), QString("返回码不是200:500")));

    answerAlways(FakeService::Reply::text(""));
    // The same empty body is judged at two levels: the plain post raises 999, while the login form
    // below gets as far as parsing and raises 0.
    EXPECT_EQ(raised([&] { BaseHttpDao().doPostThrowHttpExceptionWithUrl(service.url(kUserPath), QByteArray("x"), {}); }),
              std::make_pair(qint64(999), QString("返回数据为空")));
    EXPECT_EQ(raised([&] { dao.loginThrowHttpExceptionWithUid("1", "s", kHeader); }).first, 0)
        << "an empty form reply reads as no JSON";
}

// Only a time-out is tried again: an exchange the service ends without an answer is asked once.
TEST_F(UserServiceClient, OnlyATimeOutIsAskedAgain)
{
    // Ends the exchange without any reply, which is a transport failure but not a time-out.
    FakeService::Reply closed;
    closed.closeUnanswered = true;
    answerAlways(closed);
    EXPECT_EQ(raised([&] { BaseHttpDao().doPostThrowHttpExceptionWithUrl(service.url(kUserPath), QByteArray("x"), {}); })
                  .first,
              999);
    // One exchange (the transport asks once more on a fresh connection itself), not four.
    EXPECT_LE(service.requestCount(kUserPath), 2);
}
