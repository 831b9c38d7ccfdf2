#include "ShareScreenFixture.h"

#include "commonview/HDTipsView.h"
#include "screens/share/SharedMenuSheet.h"
#include "screens/share/SongShareFlow.h"
#include "screens/share/UIButtonMenu.h"
#include "screens/share/WeiBoShareViewControllerHDSong.h"
#include "share/ShareAuthStore.h"
#include "share/SinaWeibo_MUBIX.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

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
    SinaWeibo* client = SinaWeibo_MUBIX::ShareSinaWeibo_MUBIX()->sinaWeibo();
    ASSERT_TRUE(client->isAuthValid()) << "the saved login is restored";
    tap(centreOf(composer->buttonSender()));
    EXPECT_FALSE(composer->buttonSender()->isEnabled());
    EXPECT_EQ(composer->tipsView()->tipContent(), QStringLiteral("正在发送分享"));
    ASSERT_TRUE(processEventsUntil([&] { return !browser->opened().isEmpty(); }));
    EXPECT_FALSE(client->isAuthValid());
    EXPECT_FALSE(saved.restore()) << "the next start does not bring the refused token back";
    EXPECT_TRUE(composer->buttonSender()->isEnabled());
    EXPECT_FALSE(composer->tipsView() && composer->tipsView()->superview()) << "no tip while the login is offered";
    EXPECT_TRUE(posts().isEmpty());

    approveLogin();
    ASSERT_TRUE(processEventsUntil([&] { return composer->tipsView() && composer->tipsView()->tipContent() == QStringLiteral("分享成功"); }));
    EXPECT_EQ(posts().size(), 1);
    EXPECT_EQ(browser->opened().size(), 1);
    EXPECT_TRUE(saved.restore());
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
