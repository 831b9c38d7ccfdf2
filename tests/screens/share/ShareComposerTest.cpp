#include "ShareScreenFixture.h"

#include "commonview/HDTipsView.h"
#include "screens/share/SharedMenuSheet.h"
#include "screens/share/SongShareFlow.h"
#include "screens/share/UIButtonMenu.h"
#include "screens/share/WeiBoShareViewControllerHDSong.h"
#include "platform/AppThreads.h"
#include "platform/SecretQueue.h"
#include "platform/SecretServiceStore.h"
#include "share/ShareAuthStore.h"
#include "support/SavedShareLogin.h"
#include "support/SilentSecretService.h"
#include "share/SinaWeibo_MUBIX.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

class ShareComposer : public ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        SinaWeibo_MUBIX::resetInstance();
        song = std::make_shared<SongInfo>();
        song->setMusictitle(QStringLiteral("晴天"));
        song->setStrFileHash(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    }
    void TearDown() override
    {
        SongShareFlow::reset();
        settleWork();
        SinaWeibo_MUBIX::resetInstance();
        ShareScreenTest::TearDown();
    }
    // Opens the share menu over the window, picks the microblog, and waits for the share link.
    WeiBoShareViewControllerHDSong* openComposer()
    {
        QImage cover(64, 64, QImage::Format_RGB32);
        cover.fill(Qt::blue);
        EXPECT_TRUE(SongShareFlow::shareSong(root(), song, cover));
        clock->advance(200);
        SharedMenuSheet* sheet = SongShareFlow::current()->sheet();
        for (ui::View* v : sheet->menuMainView()->subviews())
            if (auto* t = qobject_cast<UIButtonMenu*>(v); t && t->btn()->tag() == SongShareFlow::Microblog)
                tap(centreOf(t->btn()));
        clock->advance(200);
        QCoreApplication::processEvents();
        WeiBoShareViewControllerHDSong* composer = SongShareFlow::current()->composer();
        EXPECT_TRUE(composer);
        if (composer)
            processEventsUntil([&] { return !composer->catchUrl().isEmpty(); });
        return composer;
    }
    QJsonArray posts() const
    {
        httplib::Client client("127.0.0.1", QUrl(demoBase).port());
        auto res = client.Get("/weibo/posts.json");
        return res ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value("statuses").toArray()
                   : QJsonArray();
    }
    void approveLogin()
    {
        const QUrlQuery q{QUrl(browser->opened().constLast())};
        ASSERT_EQ(browse(demoBase + QStringLiteral("/weibo/oauth2/approve?redirect_uri=") +
                         q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyEncoded) + QStringLiteral("&state=") +
                         q.queryItemValue(QStringLiteral("state"))),
                  200);
    }

    SongInfoPtr song;
};

TEST_F(ShareComposer, TheSongsTextAndLinkCountAgainstTheLimit)
{
    useDemoService();
    WeiBoShareViewControllerHDSong* composer = openComposer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->view()->frame(), QRectF((root()->width() - 600) / 2, 72, 600, 313));
    EXPECT_EQ(composer->text(), QStringLiteral("#Mubix(iPad)音乐分享#[晴天]"));
    EXPECT_TRUE(composer->textView()->isEditing()) << "the composer's one field has the focus";
    EXPECT_EQ(composer->requestsMade(), 1);
    EXPECT_TRUE(composer->catchUrl().startsWith(demoBase + QStringLiteral("/s/")));
    EXPECT_EQ(composer->maxTextCount(), 130);
    // 27 bytes in GB 18030 ("#Mubix(iPad)" 12, "音乐分享" 8, "#[" 2, "晴天" 4, "]" 1) count 14.
    EXPECT_EQ(composer->labelHasCount()->text(), QStringLiteral("116"));
    composer->setText(QString(131, QChar(0x4e2d)));
    EXPECT_EQ(composer->labelHasCount()->text(), QStringLiteral("-1"));
    EXPECT_EQ(composer->labelHasCount()->textColor(), QColor(0xdf, 0x3d, 0x49));
    render(QStringLiteral("share_composer"));
}

TEST_F(ShareComposer, SendLogsInFirstThenPostsTextLinkAndPictureAndCloses)
{
    useDemoService();
    WeiBoShareViewControllerHDSong* composer = openComposer();
    ASSERT_TRUE(composer);
    composer->setText(QStringLiteral("好听 "));
    tap(centreOf(composer->buttonSender()));
    ASSERT_EQ(browser->opened().size(), 1) << "no valid login: the browser opens the authorisation";
    EXPECT_TRUE(posts().isEmpty());
    approveLogin();
    ASSERT_TRUE(processEventsUntil([&] { return composer->tipsView() && composer->tipsView()->tipContent() == QStringLiteral("分享成功"); }));
    const QJsonArray shown = posts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]["text"].toString(), QStringLiteral("好听 ") + composer->catchUrl());
    EXPECT_EQ(shown[0]["picture"].toInt(), 1);
    EXPECT_TRUE(composer->buttonSender()->isEnabled());
    render(QStringLiteral("share_composer_sent"));

    QPointer<ui::View> composerView = composer->view();
    clock->advance(WeiBoShareViewControllerHD::kCloseAfterSuccessMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SongShareFlow::current()->composer()) << "closed after a second";
    EXPECT_TRUE(!composerView || !composerView->superview());
}

// A saved login whose token the platform no longer knows: the refusal forgets it (here and in
// the settings), the authorisation page opens again, and the login sends the share after all.
TEST_F(ShareComposer, ARefusedTokenIsForgottenAndTheLoginOfferedAgain)
{
    useDemoService();
    const ShareAuthStore saved(QString::fromLatin1(SinaWeibo_MUBIX::kAuthKey));
    saved.save({QStringLiteral("2.00unknown"), QDateTime::fromMSecsSinceEpoch(clock->nowMs() + 3600 * 1000),
                QStringLiteral("1"), QString()});
    WeiBoShareViewControllerHDSong* composer = openComposer();
    ASSERT_TRUE(composer);
    ASSERT_TRUE(restoredIn(*SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX()));
    SinaWeibo* client = SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX()->sinaWeibo();
    ASSERT_TRUE(client->isAuthValid()) << "the saved login is restored";
    tap(centreOf(composer->buttonSender()));
    EXPECT_FALSE(composer->buttonSender()->isEnabled());
    EXPECT_EQ(composer->tipsView()->tipContent(), QStringLiteral("正在发送分享"));
    ASSERT_TRUE(processEventsUntil([&] { return !browser->opened().isEmpty(); }));
    EXPECT_FALSE(client->isAuthValid());
    EXPECT_FALSE(savedShareLogin(saved)) << "the next start does not bring the refused token back";
    EXPECT_TRUE(composer->buttonSender()->isEnabled());
    EXPECT_FALSE(composer->tipsView() && composer->tipsView()->superview()) << "no tip while the login is offered";
    EXPECT_TRUE(posts().isEmpty());

    approveLogin();
    ASSERT_TRUE(processEventsUntil([&] { return composer->tipsView() && composer->tipsView()->tipContent() == QStringLiteral("分享成功"); }));
    EXPECT_EQ(posts().size(), 1);
    EXPECT_EQ(browser->opened().size(), 1);
    EXPECT_TRUE(savedShareLogin(saved));
}

// A keyring that never answers: the composer opens while its saved login is still being read,
// and the window goes on answering. A tap on 发送 meanwhile waits for the answer: it neither posts
// nor sends the user to log in again for a login that may be saved. The quit ends the keyring's
// call, and the tap then goes on as without a saved login.
TEST_F(ShareComposer, AKeyringThatNeverAnswersHoldsNeitherTheWindowNorTheQuit)
{
    useDemoService();
    SilentSecretService& silent = SilentSecretService::instance();
    ASSERT_TRUE(silent.ok());
    const SilentSecretService::Use onTheSessionBus;
    // The keyring's calls wait for the fixture's clock, which moves only when the test says.
    platform::SecretStore::setInstance(std::make_shared<platform::SecretServiceStore>());
    const std::shared_ptr<void> reopen(nullptr, [](void*) { platform::SecretStore::open(); });
    const ShareAuthStore saved(QString::fromLatin1(SinaWeibo_MUBIX::kAuthKey));
    saved.save({QStringLiteral("2.00saved"), QDateTime::fromMSecsSinceEpoch(clock->nowMs() + 3600 * 1000),
                QStringLiteral("1"), QString()});

    // Should the window wait for the keyring, the quit comes from here after a while, so that
    // the test fails instead of hanging.
    std::mutex lock;
    std::condition_variable changed;
    bool opened = false;
    bool quitForTheWindow = false;
    std::thread quitIfHeld([&] {
        std::unique_lock hold(lock);
        if (!changed.wait_for(hold, std::chrono::seconds(20), [&] { return opened; })) {
            quitForTheWindow = true;
            platform::SecretStore::close();
        }
    });
    WeiBoShareViewControllerHDSong* composer = openComposer();
    {
        std::lock_guard hold(lock);
        opened = true;
    }
    changed.notify_all();
    quitIfHeld.join();
    EXPECT_FALSE(quitForTheWindow) << "the window waited for the keyring";
    ASSERT_TRUE(composer);
    const auto weibo = SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX();
    EXPECT_TRUE(weibo->restoring());
    EXPECT_TRUE(processEventsUntil([&] { return silent.calls() > 0; })) << "the keyring was asked";

    tap(centreOf(composer->buttonSender()));
    tap(centreOf(composer->buttonSender()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser->opened().isEmpty()) << "no login offered before the saved one is read";
    EXPECT_TRUE(composer->buttonSender()->isEnabled());
    EXPECT_FALSE(composer->tipsView() && composer->tipsView()->superview());
    render(QStringLiteral("share_composer_keyring_waits"));

    // The quit: the call under way ends unanswered, and the threads it ran on are joined.
    platform::SecretStore::close();
    platform::AppThreads::joinAll();
    ASSERT_TRUE(processEventsUntil([&] { return !weibo->restoring(); }));
    EXPECT_EQ(browser->opened().size(), 1) << "the tap went on, once";
    EXPECT_TRUE(posts().isEmpty());
}

// A login made while the saved one is still being read stands: the late answer does not bring
// the older token back over it.
TEST_F(ShareComposer, ALoginMadeWhileTheSavedOneIsReadStands)
{
    const ShareAuthStore saved(QString::fromLatin1(SinaWeibo_MUBIX::kAuthKey));
    const QDateTime expiry = QDateTime::fromMSecsSinceEpoch(clock->nowMs() + 3600 * 1000);
    saved.save({QStringLiteral("2.00old"), expiry, QStringLiteral("1"), QString()});
    // The secret store's queue is held, as by a slow keyring, until the login is made.
    std::promise<void> loggedIn;
    platform::SecretQueue::post([done = loggedIn.get_future().share()](platform::SecretStore&) { done.wait(); });
    const auto weibo = SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX();
    ASSERT_TRUE(weibo->restoring());
    SinaWeibo* client = weibo->sinaWeibo();
    client->setAccessToken(QStringLiteral("2.00new"));
    client->setExpirationDate(expiry);
    client->setUserID(QStringLiteral("1"));
    weibo->sinaweiboDidLogIn(client);
    EXPECT_FALSE(weibo->restoring());
    loggedIn.set_value();
    platform::SecretQueue::run([](platform::SecretStore&) {});
    QCoreApplication::processEvents();
    EXPECT_EQ(client->accessToken(), QStringLiteral("2.00new"));
    const auto next = savedShareLogin(saved);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->accessToken, QStringLiteral("2.00new"));
}

// The slide-in: from a panel's height above its place, 20 pt past it in 0.25 s, back in 0.1 s.
TEST_F(ShareComposer, TheComposerSlidesInFromAbove)
{
    WeiBoShareViewControllerHD composer;
    root()->addSubview(composer.view());
    const QRectF place(212, 72, WeiBoShareViewControllerHD::kWidth, WeiBoShareViewControllerHD::kHeight);
    composer.view()->setFrame(place);
    composer.StartInAnimation();
    clock->advance(0);
    EXPECT_EQ(composer.view()->presentedFrame(), place.translated(0, -place.height()));
    clock->advance(260);
    EXPECT_EQ(composer.view()->presentedFrame(), place.translated(0, 20));
    clock->advance(120);
    EXPECT_EQ(composer.view()->presentedFrame(), place);
    EXPECT_EQ(composer.view()->frame(), place);
    composer.view()->removeFromSuperview();
}
