/*
 * Drives the login and registration screen through its own views: a test opens the screen, fills
 * the fields, submits, and checks the tips, the panels and the resulting account state. Tips and
 * slides are moved on with advance, while the service's replies are waited for with
 * processEventsUntil, so a step has to use the one that fits what it waits for. AccountEntry holds
 * the open screen, and the login flags, UserOpBLL and ConfigProtocol are shared state that lives
 * outside it.
 */
#include "AccountScreenFixture.h"

#include "commonview/HDTipsView.h"
#include "commonview/HDtipsViewController.h"

#include "library/SongInfo.h"
#include "screens/download/HDDownTip.h"
#include "screens/shell/AppDelegate.h"

#include "account/AccountSecrets.h"
#include "settings/ConfigProtocol.h"

#include <QKeyEvent>

using LoginScreen = AccountScreenTest;

TEST_F(LoginScreen, OpensOnTheLoginPanelWithTheKeyboardOnTheName)
{
    HDloginViewController* s = openLoginScreen();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->superview(), root());
    EXPECT_EQ(s->frame(), root()->bounds());
    // The background keeps the root's full width although it starts at x = 70, so its right edge
    // lies 70 beyond the root's.
    EXPECT_EQ(s->controllerBgView()->frame(), QRectF(70, 0, root()->width(), root()->height()));
    ASSERT_TRUE(s->hduserLoginView());
    // The registration panel is not built with the screen; it stays null until it is first asked
    // for.
    EXPECT_FALSE(s->hdregisteView());
    EXPECT_TRUE(s->hduserLoginView()->hdUserNameTextField()->isFirstResponder());
    EXPECT_TRUE(s->hduserLoginView()->hdUserNameTextField()->text().isEmpty());
    // The clear button is checked with one character in the field; deleting it again leaves the
    // empty form for the picture.
    s->hduserLoginView()->hdUserNameTextField()->insertText(QStringLiteral("d"));
    EXPECT_TRUE(s->hduserLoginView()->hdUserNameTextField()->isClearButtonShown()) << "a field being edited";
    s->hduserLoginView()->hdUserNameTextField()->deleteBackward();
    savePng("LoginScreen");
}

TEST_F(LoginScreen, EmptyFieldsAreRefusedForOneSecondAndNothingIsSent)
{
    HDloginViewController* s = openLoginScreen();
    // A space, an ideographic space (U+3000) and another space: a name of nothing but blanks must
    // be refused like an empty one.
    type(s->hduserLoginView()->hdUserNameTextField(), QStringLiteral(" \u3000 "));
    // On the login panel hdRegistBtn submits the login, while hdLoginBtn switches to the
    // registration panel.
    tap(s->hduserLoginView()->hdRegistBtn());
    ASSERT_TRUE(s->tips());
    EXPECT_EQ(s->tips()->tipContent(), "用户名不能为空");
    EXPECT_EQ(s->tips()->tipType(), HDTipsView::Normal);
    // The common tip overlay: a sheet the size of the root screen over the panel.
    ui::View* sheet = s->tips()->superview();
    EXPECT_TRUE(HDtipsViewController::isTipSheet(sheet));
    EXPECT_EQ(sheet->superview(), s->hduserLoginView());
    EXPECT_EQ(sheet->size(), root()->size());
    // 950 and then 100 more bracket the one-second life of the tip: still there at 950, gone by
    // 1050.
    advance(950);
    EXPECT_TRUE(s->tips());
    advance(100);
    EXPECT_FALSE(s->tips());

    // Both fields were blank above and the name was refused, so the name is judged first; with a
    // name present the check moves on to the password.
    type(s->hduserLoginView()->hdUserNameTextField(), QStringLiteral("demo"));
    s->hduserLoginView()->DoLoginForHD();
    ASSERT_TRUE(s->tips());
    EXPECT_EQ(s->tips()->tipContent(), "密码不能为空");
    EXPECT_EQ(service.requestCount(kUserPath), 0);
}

TEST_F(LoginScreen, ALoginThroughThePanelSlidesTheScreenAwayAndReleasesIt)
{
    HDloginViewController* s = openLoginScreen();
    type(s->hduserLoginView()->hdUserNameTextField(), QStringLiteral("  demo "));
    type(s->hduserLoginView()->hdPassWordTextField(), QStringLiteral("demo123\t"));
    // The screen is destroyed after the login, so its end is watched through a QPointer, which
    // turns null by itself; s must not be used once that has happened.
    QPointer<HDloginViewController> watched(s);
    tap(s->hduserLoginView()->hdRegistBtn());
    ASSERT_TRUE(s->tips());
    EXPECT_EQ(s->tips()->tipType(), HDTipsView::Indicator);
    EXPECT_EQ(s->tips()->tipContent(), "登录中，请稍候...");
    savePng("LoginScreenWaiting");

    ASSERT_TRUE(processEventsUntil([&] { return isLoginSucceed.load(); }));
    // Each pass moves the slide on by 50 and then flushes deferred deletes by hand, because Qt
    // does not carry them out in a plain processEvents call made outside a running event loop.
    ASSERT_TRUE(processEventsUntil([&] {
        advance(50);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !watched;
    }));
    EXPECT_FALSE(AccountEntry::hdloginViewController());
    EXPECT_EQ(UserOpBLL::shareUserInfo().userName, "demo") << "the panel trims the typed name";
}

TEST_F(LoginScreen, ARefusedLoginShowsItsTextThenThePanelAsItWas)
{
    HDloginViewController* s = openLoginScreen();
    type(s->hduserLoginView()->hdUserNameTextField(), QStringLiteral("demo"));
    type(s->hduserLoginView()->hdPassWordTextField(), QStringLiteral("nope"));
    s->hduserLoginView()->DoLoginForHD();
    // The waiting tip, an Indicator, comes first; asking for a Normal one skips it and stops at
    // the refusal.
    ASSERT_TRUE(processEventsUntil([&] { return s->tips() && s->tips()->tipType() == HDTipsView::Normal; }));
    EXPECT_EQ(s->tips()->tipContent(), "密码错误");
    savePng("LoginScreenRefused");
    advance(1000);
    EXPECT_FALSE(s->tips());
    EXPECT_EQ(s->hduserLoginView()->hdUserNameTextField()->text(), "demo");
    EXPECT_EQ(s->hduserLoginView()->hdPassWordTextField()->text(), "nope");
    EXPECT_EQ(s->superview(), root());
}

TEST_F(LoginScreen, RegistrationPanelSlidesInAndKeepsWhatWasTyped)
{
    HDloginViewController* s = openLoginScreen();
    tap(s->hduserLoginView()->hdLoginBtn());
    advance(600);
    HDregisteView* panel = s->hdregisteView();
    ASSERT_TRUE(panel);
    // ViewTag is 1 while the registration panel is on show and 0 for the login panel.
    EXPECT_EQ(s->ViewTag(), 1);
    EXPECT_EQ(panel->frame().x(), 0);
    EXPECT_TRUE(panel->hdUserNameTextField()->isFirstResponder());
    type(panel->hdUserNameTextField(), QStringLiteral("kept"));
    savePng("RegistrationPanel");

    tap(panel->hdLoginBtn());
    advance(600);
    EXPECT_EQ(s->ViewTag(), 0);
    // Out of sight the panel is parked just right of the login panel, at x equal to that panel's
    // width, instead of being removed.
    EXPECT_EQ(panel->frame().x(), s->hduserLoginView()->width());
    tap(s->hduserLoginView()->hdLoginBtn());
    advance(600);
    // The same object comes back, which is why the typed name survives the round trip; a panel
    // rebuilt on each switch would lose it.
    EXPECT_EQ(s->hdregisteView(), panel);
    EXPECT_EQ(panel->hdUserNameTextField()->text(), "kept");
}

// The keyboard alone fills the forms: Tab and Shift+Tab go round the fields of the panel on show,
// never to those of the panel slid out of sight, and Return on the password logs in.
TEST_F(LoginScreen, TabGoesRoundThePanelsFieldsAndTheKeyboardAloneLogsIn)
{
    // Sends the key press to the window, not to a field, so the window's own routing to the first
    // responder is tested as well.
    const auto key = [this](int code, const QString& text = QString(), Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent event(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(window.get(), &event);
    };
    HDloginViewController* s = openLoginScreen();
    tap(s->hduserLoginView()->hdLoginBtn());
    advance(600);
    HDregisteView* panel = s->hdregisteView();
    ASSERT_TRUE(panel);
    const QList<ui::TextField*> order{panel->hdUserNameTextField(), panel->hdPassWordTextField(),
                                      panel->hdConfigPassWordTextField(), panel->hdEmailTextField()};
    ASSERT_TRUE(order[0]->isFirstResponder());
    // Starting on field 0, Tabs 1 to 3 reach fields 1 to 3, and Tab 4 gives 4 % 4 = 0, back at the
    // name.
    for (int i = 1; i <= 4; ++i) {
        key(Qt::Key_Tab, QStringLiteral("\t"));
        EXPECT_TRUE(order[i % 4]->isFirstResponder()) << "Tab " << i;
    }
    key(Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    EXPECT_TRUE(order[3]->isFirstResponder());

    tap(panel->hdLoginBtn());
    advance(600);
    HDuserLoginView* login = s->hduserLoginView();
    ASSERT_TRUE(login->hdUserNameTextField()->isFirstResponder());
    // A single event carries the whole text, and the field takes it from the event's text since
    // the key code says nothing.
    key(Qt::Key_unknown, QStringLiteral("demo"));
    key(Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_TRUE(login->hdPassWordTextField()->isFirstResponder());
    key(Qt::Key_unknown, QStringLiteral("demo123"));
    key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_TRUE(login->hdUserNameTextField()->isFirstResponder()) << "round to the name";
    // The Tab before this moved from the password to the name, so Shift+Tab is needed to stand on
    // the password again before Return.
    key(Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(processEventsUntil([&] { return isLoginSucceed.load(); }));
    EXPECT_EQ(UserOpBLL::shareUserInfo().userName, "demo");
}

TEST_F(LoginScreen, RegistrationRefusesWhatTheRulesDoNotAllow)
{
    HDloginViewController* s = openLoginScreen();
    s->clickUserLoginViewBtn(1);
    advance(600);
    HDregisteView* panel = s->hdregisteView();
    struct Case {
        QString name, password, confirmation, email, refusal;
    };
    // Each row breaks one rule and passes those judged before it: the name, then the password,
    // then the email. Three characters are too few for a name and four are enough, while four
    // blanks count as too short. Passwords of 5 and 17 characters are refused, as is a
    // confirmation that differs. The last two rows end their address in a part of one letter and
    // of five.
    const QList<Case> cases{
        {"abc", "secret1", "secret1", "", "帐号长度不对"},
        {"    ", "secret1", "secret1", "", "帐号长度不对"},
        {"abcd", "", "", "", "密码错误"},
        {"abcd", "  ", "secret1", "", "密码错误"},
        {"abcd", "secret1", "", "", "密码错误"},
        {"abcd", "12345", "12345", "", "密码错误"},
        {"abcd", "12345678901234567", "12345678901234567", "", "密码错误"},
        {"abcd", "secret1", "secret2", "", "密码错误"},
        {"abcd", "secret1", "secret1", "a@b.c", "邮箱格式不对"},
        {"abcd", "secret1", "secret1", "a@b.abcde", "邮箱格式不对"},
    };
    for (const Case& c : cases) {
        // All four fields are set in each round, so nothing from the previous row can cause the
        // refusal.
        panel->hdUserNameTextField()->setText(c.name);
        panel->hdPassWordTextField()->setText(c.password);
        panel->hdConfigPassWordTextField()->setText(c.confirmation);
        panel->hdEmailTextField()->setText(c.email);
        panel->DoRegisteForHD();
        ASSERT_TRUE(s->tips()) << c.refusal.toStdString();
        EXPECT_EQ(s->tips()->tipContent(), c.refusal) << c.name.toStdString() << "/" << c.password.toStdString();
        // Lets the tip run out, so the next round's check cannot be met by an old one.
        advance(1000);
    }
    EXPECT_EQ(service.requestCount(kUserPath), 0);

    // The name field takes at most 20 characters, typed or pasted.
    panel->hdUserNameTextField()->setText(QString(19, u'n'));
    panel->hdUserNameTextField()->becomeFirstResponder();
    // 19 + 1 = 20 still fits; the next insert would make 21 and is dropped.
    panel->hdUserNameTextField()->insertText("x");
    EXPECT_EQ(panel->hdUserNameTextField()->text().size(), 20);
    panel->hdUserNameTextField()->insertText("y");
    EXPECT_EQ(panel->hdUserNameTextField()->text().size(), 20);
    EXPECT_TRUE(HDregisteView::isValidateEmail("a.b-c@d-e.fgh"));
    EXPECT_FALSE(HDregisteView::isValidateEmail("x a@b.cn"));
}

TEST_F(LoginScreen, RegisteringLogsTheNewUserIn)
{
    HDloginViewController* s = openLoginScreen();
    s->clickUserLoginViewBtn(1);
    advance(600);
    HDregisteView* panel = s->hdregisteView();
    panel->hdUserNameTextField()->setText(QStringLiteral("newbie"));
    panel->hdPassWordTextField()->setText(QStringLiteral("secret1"));
    panel->hdConfigPassWordTextField()->setText(QStringLiteral("secret1"));
    tap(panel->hdRegistBtn());
    ASSERT_TRUE(s->tips());
    EXPECT_EQ(s->tips()->tipContent(), "注册中，请稍候...");
    // Registration is followed by a login, so the wait is for the login's success notice rather
    // than for the end of the registration.
    ASSERT_TRUE(processEventsUntil([&] { return !noticesNamed(LoginOutcome::kLoginSuccess).isEmpty(); }));
    EXPECT_TRUE(isLoginSucceed);
    EXPECT_EQ(UserOpBLL::shareUserInfo().userName, "newbie");
    // The email was left blank, which is allowed, and is stored as an empty string.
    EXPECT_EQ(ConfigProtocol::getUserEmail(), "");
}

// The stored user and password are offered only when automatic login and save-password are both
// on; with either off both fields start empty.
TEST_F(LoginScreen, RememberedUserIsFilledInOnlyWhenTheNextStartWouldLogIn)
{
    ConfigProtocol::setUserNameMessage("demo");
    AccountSecrets::storePassword("demo", "demo123");
    const struct {
        bool autoLogin;
        bool savePassword;
        bool filled;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "auto login " << c.autoLogin << ", save password " << c.savePassword);
        // Both settings have to be in place before the screen opens, as the form is filled on
        // opening.
        ConfigProtocol::setIsAutoLogin(c.autoLogin);
        ConfigProtocol::setIsSavePassWord(c.savePassword);
        HDuserLoginView* panel = openLoginScreen()->hduserLoginView();
        EXPECT_EQ(panel->hdUserNameTextField()->text().toStdString(), c.filled ? "demo" : "");
        // The keyring answers on its own thread, never holding the window.
        if (c.filled) {
            EXPECT_TRUE(processEventsUntil([&] { return !panel->hdPassWordTextField()->text().isEmpty(); }));
        }
        EXPECT_EQ(panel->hdPassWordTextField()->text().toStdString(), c.filled ? "demo123" : "");
    }
}

TEST_F(LoginScreen, BackSlidesAwayAndAWaitingRequestStillCompletes)
{
    HDloginViewController* s = openLoginScreen();
    s->hduserLoginView()->hdUserNameTextField()->setText("demo");
    s->hduserLoginView()->hdPassWordTextField()->setText("demo123");
    // The request is sent before the back button is tapped, so it is still waiting for its reply
    // when the screen slides away.
    s->hduserLoginView()->DoLoginForHD();
    tap(s->backBtn());
    advance(600);
    EXPECT_FALSE(s->superview());
    EXPECT_EQ(AccountEntry::hdloginViewController(), s) << "held until the outcome";
    ASSERT_TRUE(processEventsUntil([&] { return isLoginSucceed.load(); }));
    // After the outcome AccountEntry lets go of the screen, so s is not touched from here on.
    ASSERT_TRUE(processEventsUntil([&] {
        advance(50);
        return !AccountEntry::hdloginViewController();
    }));
}

TEST_F(LoginScreen, NothingOpensWhileARequestIsUnderWay)
{
    // Setting the flag is enough to stand for a pending request; nothing is sent.
    isStartLogin = true;
    // The user panel of an earlier test may still be held; none replaces it.
    const HDuserMessageViewController* panel = AccountEntry::hduserMessageViewController();
    AccountEntry::userButtonClicked(root());
    EXPECT_FALSE(AccountEntry::hdloginViewController());
    EXPECT_EQ(AccountEntry::hduserMessageViewController(), panel);
}

// Before a pushed page opens, the login page leaves the root screen (still held, as the push
// handler does not log anyone in) and the download-quality dialog closes.
TEST_F(LoginScreen, APushTakesTheLoginPageAndTheQualityDialogOffTheRootScreen)
{
    AccountEntry::userButtonClicked(root());
    ASSERT_TRUE(screen() && screen()->superview() == root());
    auto song = std::make_shared<SongInfo>();
    song->setFileName(QStringLiteral("a - b"));
    song->setMp3FileSize(4 << 20);
    // The dialog deletes itself once removed, so it is held through a QPointer that turns null
    // instead of dangling.
    QPointer<HDDownTip> tip = new HDDownTip;
    tip->setDeleteWhenRemoved(true);
    tip->setDownSongInfos({song});
    tip->setRootView(root());
    tip->showTips();
    advance(500);
    ASSERT_EQ(tip->superview(), root());

    AppDelegate::closeOverlaysForPush(root());
    advance(500);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen()) << "the page stays held";
    EXPECT_FALSE(screen()->superview());
    // Deleted or merely detached both count as closed; the null test has to come first, as it
    // guards the call after it.
    EXPECT_TRUE(tip.isNull() || !tip->superview());
}
