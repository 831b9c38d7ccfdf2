/*
 * Checks the panel that AccountEntry opens in place of the login screen while a user is logged in,
 * and the logout started from it. The logout test goes through the confirmation twice, first
 * cancelled and then accepted, with one recorder listening throughout, so it shows that no notice
 * is posted before OK. It ends by opening AccountEntry again, which must now lead to an empty
 * login form.
 */
#include "AccountScreenFixture.h"

#include "account/AccountSecrets.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "settings/ConfigProtocol.h"
#include "commonview/HDdelectAlertView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

using UserPanel = AccountScreenTest;

namespace {

// Records the names of three notices in the order they arrive. The observers capture this, so the
// destructor has to remove them before the list goes.
struct NoticeCounter {
    QStringList names;
    NoticeCounter()
    {
        // The names are lookup keys and must match the posted ones letter for letter, odd spelling
        // included.
        for (const char* name :
             {"nofication_for_hdloginCancel", "nofication_for_refreshNetCollectionList", "updata_user_headimage"})
            platform::NotificationCenter::defaultCenter()->addObserver(
                QLatin1String(name), this, [this](const QString& n, const QVariantMap&) { names << n; });
    }
    ~NoticeCounter() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }
};

} // namespace

TEST_F(UserPanel, ShowsTheNameAndClosesOnATapOutsideTheButton)
{
    ASSERT_TRUE(logIn("demo", "demo123"));
    AccountEntry::userButtonClicked(root());
    HDuserMessageViewController* panel = AccountEntry::hduserMessageViewController();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(AccountEntry::hdloginViewController());
    EXPECT_EQ(panel->userNameLabel()->text(), "demo");
    EXPECT_EQ(panel->bgImageView()->frame(), QRectF(61, 5, 294, 169));
    savePng("UserPanel");

    // The name label lies on the panel but is not its button, so a tap there closes the panel
    // without logging out.
    tap(panel->userNameLabel());
    EXPECT_FALSE(panel->superview());
    EXPECT_TRUE(isLoginSucceed);
}

TEST_F(UserPanel, LogOutAfterConfirmationEndsTheSessionButKeepsTheRememberedName)
{
    ASSERT_TRUE(logIn("demo", "demo123"));
    // Without a token here, the check after the logout that it is gone would prove nothing.
    ASSERT_FALSE(AccountSecrets::signToken(ConfigProtocol::getUserId()).isEmpty());
    // The login's own head-image notice has come and gone.
    ASSERT_TRUE(processEventsUntil([] { return OperationQueue::globalQueue()->activeThreadCount() == 0; }));
    // Delivers what the finished operations queued for this thread, so a late notice cannot reach
    // the recorder created below.
    QApplication::processEvents();
    AccountEntry::userButtonClicked(root());
    HDuserMessageViewController* panel = AccountEntry::hduserMessageViewController();
    NoticeCounter notices;
    auto* covers = HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance();
    covers->setNetRequestDict(
        {{QStringLiteral("我的最爱"), QStringList{QStringLiteral("/covers/a.png"), QStringLiteral("a")}}});
    ASSERT_TRUE(covers->listPicisHave(QStringLiteral("我的最爱")));

    tap(panel->cancelLoginBtn());
    advance(300);
    HDdelectAlertView* alert = panel->hDdelectAlertView();
    ASSERT_TRUE(alert);
    // The application's own confirmation, over the root screen.
    EXPECT_EQ(alert->view()->superview(), root());
    EXPECT_EQ(alert->headLable()->text(), "注销提示");
    EXPECT_EQ(alert->MessageLabel()->text(), "注销帐号将不能使用网络收藏夹");
    EXPECT_EQ(panel->superview(), root()) << "the button does not close the panel";
    savePng("UserPanelConfirm");
    tap(alert->CancelButton());
    advance(300);
    EXPECT_TRUE(isLoginSucceed);
    EXPECT_TRUE(notices.names.isEmpty());

    tap(panel->cancelLoginBtn());
    advance(300);
    // The alert is fetched again, since the second tap may have made a new one.
    alert = panel->hDdelectAlertView();
    tap(alert->OkButton());
    advance(300);
    EXPECT_FALSE(isLoginSucceed);
    EXPECT_FALSE(UserOpBLL::shareUserInfo().isLogin());
    // Comparing whole lists fixes the order and also fails on a notice posted twice.
    EXPECT_EQ(notices.names, QStringList({"nofication_for_hdloginCancel", "nofication_for_refreshNetCollectionList",
                                          "updata_user_headimage"}));
    EXPECT_FALSE(panel->superview());
    EXPECT_FALSE(covers->listPicisHave(QStringLiteral("我的最爱"))) << "the next user sees none of these covers";
    EXPECT_FALSE(ConfigProtocol::getIsAutoLogin()) << "the next start logs nobody in";
    EXPECT_TRUE(AccountSecrets::signToken(ConfigProtocol::getUserId()).isEmpty()) << "the sign token is forgotten";
    EXPECT_FALSE(UserLoginListData::startAutoLoginAtLaunch());
    EXPECT_EQ(ConfigProtocol::getUserNameMessage(), "demo");

    AccountEntry::userButtonClicked(root());
    ASSERT_TRUE(AccountEntry::hdloginViewController());
    HDuserLoginView* form = AccountEntry::hdloginViewController()->hduserLoginView();
    // The name is still stored, but automatic login is now off, so the form does not offer it.
    EXPECT_TRUE(form->hdUserNameTextField()->text().isEmpty()) << "the next person types name and password";
    EXPECT_TRUE(form->hdPassWordTextField()->text().isEmpty());
}
