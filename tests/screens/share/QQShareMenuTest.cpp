/*
 * Takes a song through the QQ share: the tap in the menu, the login in the browser and the share
 * that follows it. The browser double records addresses, so the tests request the approval
 * themselves and then read the result from the demo service's list of shares. One test starts
 * without a login, the other with a saved login whose token the service refuses. The flow and the
 * QQ client are shared by the whole process, so each test leaves them reset.
 */
#include "ShareScreenFixture.h"
#include "support/LogCapture.h"

#include "screens/share/SharedMenuSheet.h"
#include "screens/share/SongShareFlow.h"
#include "screens/share/UIButtonMenu.h"
#include "share/QQShareBLL.h"
#include "share/QQShareBLLInstance.h"
#include "share/ShareAuthStore.h"
#include "support/SavedShareLogin.h"
#include "share/WeiBoSendData.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

class QQShareMenu : public ShareScreenTest {
protected:
    void TearDown() override
    {
        // The order matters: the flow is dropped first, work still under way is settled next, and
        // only then are the shared objects it may use reset.
        SongShareFlow::reset();
        settleWork();
        QQShareBLLInstance::reset();
        WeiBoSendData::reset();
        ShareScreenTest::TearDown();
    }
    void shareToQQ(const SongInfoPtr& song);
    void approveLogin(int page);
    QJsonArray shares() const
    {
        // Asks the demo service directly, on the port taken from demoBase. An empty array means
        // either no shares or no answer.
        httplib::Client client("127.0.0.1", QUrl(demoBase).port());
        auto res = client.Get("/qq/shares.json");
        return res ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value("entries").toArray()
                   : QJsonArray();
    }
};

// Opens the share menu over the window for the song and taps the QQ target.
void QQShareMenu::shareToQQ(const SongInfoPtr& song)
{
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(Qt::blue);
    ASSERT_TRUE(SongShareFlow::shareSong(root(), song, cover));
    clock->advance(200);
    for (ui::View* v : SongShareFlow::current()->sheet()->menuMainView()->subviews())
        if (auto* t = qobject_cast<UIButtonMenu*>(v); t && t->btn()->tag() == SongShareFlow::QQ)
            tap(centreOf(t->btn()));
    clock->advance(200);
    QCoreApplication::processEvents();
}

void QQShareMenu::approveLogin(int page)
{
    // The page is an index into the addresses opened so far, 0 being the first login.
    const QUrlQuery query{QUrl(browser->opened().at(page))};
    // The redirect_uri stays percent-encoded because it becomes a value inside another address,
    // where a bare & would cut it short. The state goes back as received, since OAuth uses it to
    // match the answer to the request.
    ASSERT_EQ(browse(demoBase + QStringLiteral("/qq/oauth2.0/approve?redirect_uri=") +
                     query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyEncoded) + QStringLiteral("&state=") +
                     query.queryItemValue(QStringLiteral("state"))),
              200);
}

TEST_F(QQShareMenu, TheQQTargetLogsInThenSharesTheSongWithItsTryListenLink)
{
    useDemoService();
    auto song = std::make_shared<SongInfo>();
    song->setMusictitle(QStringLiteral("周 - 晴天"));
    song->setFileName(QStringLiteral("周 - 晴天"));
    song->setStrFileHash(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    song->setDuration(269);
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(Qt::blue);
    ASSERT_TRUE(SongShareFlow::shareSong(root(), song, cover));
    clock->advance(200);
    UIButtonMenu* qq = nullptr;
    for (ui::View* v : SongShareFlow::current()->sheet()->menuMainView()->subviews())
        if (auto* t = qobject_cast<UIButtonMenu*>(v); t && t->btn()->tag() == SongShareFlow::QQ)
            qq = t;
    ASSERT_TRUE(qq);
    EXPECT_EQ(qq->label()->text(), QStringLiteral("QQ客户端"));
    render(QStringLiteral("share_menu_qq"));
    tap(centreOf(qq->btn()));
    clock->advance(200);
    QCoreApplication::processEvents();

    ASSERT_EQ(browser->opened().size(), 1) << "no QQ login yet: the browser opens the authorisation";
    const QUrlQuery page{QUrl(browser->opened().constFirst())};
    ASSERT_EQ(browse(demoBase + QStringLiteral("/qq/oauth2.0/approve?redirect_uri=") +
                     page.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyEncoded) + QStringLiteral("&state=") +
                     page.queryItemValue(QStringLiteral("state"))),
              200);
    ASSERT_TRUE(processEventsUntil([&] { return !shares().isEmpty(); }));
    const QJsonObject shared = shares()[0].toObject();
    EXPECT_EQ(shared["title"].toString(), QStringLiteral("周 - 晴天(点击这里进行试听)"));
    EXPECT_EQ(shared["text"].toString(), QStringLiteral("分享一首单曲, 《周 - 晴天》(来自#Mubix音乐iPhone版#)"));
    EXPECT_TRUE(shared["url"].toString().startsWith(demoBase + QStringLiteral("/weixin/?action=single&filename=")))
        << shared["url"].toString().toStdString();
    EXPECT_TRUE(QQShareBLLInstance::instance()->isAuthValid());
}

// A saved login whose token the platform no longer knows: the refusal forgets it, the
// authorisation page opens again, and the share goes after the login. The platform's own text
// never becomes the tip.
TEST_F(QQShareMenu, ARefusedTokenIsForgottenAndTheLoginOfferedAgain)
{
    useDemoService();
    const ShareAuthStore saved(QLatin1String(QQShareBLL::kAuthKey), QStringLiteral("QQ"));
    // The expiry lies 3600 * 1000 ms, one hour, ahead on the test clock, so the login looks valid
    // locally and only the service can refuse it.
    saved.save({QStringLiteral("unknown"), QDateTime::fromMSecsSinceEpoch(clock->nowMs() + 3600 * 1000),
                QStringLiteral("openid"), QString()});
    // The login is saved before the instance is first used, and its restore must finish before
    // isAuthValid can reflect it.
    ASSERT_TRUE(restoredIn(*QQShareBLLInstance::instance()));
    ASSERT_TRUE(QQShareBLLInstance::instance()->isAuthValid()) << "the saved login is restored";
    auto song = std::make_shared<SongInfo>();
    song->setMusictitle(QStringLiteral("周 - 晴天"));
    song->setFileName(QStringLiteral("周 - 晴天"));
    song->setStrFileHash(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // Capture starts before the share, so the lines written during the refusal are covered by the
    // check for the word token below.
    LogCapture log("mubix.screens.share");
    shareToQQ(song);
    ASSERT_TRUE(processEventsUntil([&] { return !browser->opened().isEmpty(); }));
    EXPECT_FALSE(QQShareBLLInstance::instance()->isAuthValid());
    EXPECT_FALSE(savedShareLogin(saved)) << "the next start does not bring the refused token back";
    EXPECT_TRUE(shares().isEmpty());

    approveLogin(0);
    ASSERT_TRUE(processEventsUntil([&] { return !shares().isEmpty(); }));
    EXPECT_EQ(shares()[0].toObject()["title"].toString(), QStringLiteral("周 - 晴天(点击这里进行试听)"));
    EXPECT_TRUE(QQShareBLLInstance::instance()->isAuthValid());
    // Waiting for the success line first means the log covers the whole share when it is searched
    // for the word token.
    ASSERT_TRUE(processEventsUntil([&] { return !log.linesWith({QStringLiteral("分享成功")}).isEmpty(); }));
    EXPECT_TRUE(log.linesWith({QStringLiteral("token")}).isEmpty()) << log.lines().join(u'\n').toStdString();
    // Still the one address from the refusal: the approved login sent the waiting share without a
    // second authorisation.
    EXPECT_EQ(browser->opened().size(), 1);
}
