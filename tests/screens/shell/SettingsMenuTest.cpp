/*
 * Opens the settings menu on the fixture's window and checks its rows, its tip bubble and the
 * panels for the sleep timer, the version and the feedback. open() builds a new menu, and tests
 * reach its panels by tapping a row or by passing a button's tag to buttonClick(). Slides, tips
 * and the countdown follow the fixture's clock, while the answer of the feedback service comes
 * through the event loop. Stored settings are read back through ConfigProtocol, so that what the
 * menu shows can be compared with what was kept.
 */
#include "ShellFixture.h"
#include "ShellService.h"

#include "commonview/HDTipsView.h"
#include "screens/shell/FeedbackForm.h"
#include "screens/shell/MXSleepTimerController.h"
#include "screens/shell/MubixHDSettingView.h"
#include "screens/shell/SleepTimerManager.h"
#include "settings/CdnProtocol.h"
#include "settings/NetworkMgr.h"
#include "support/FileSizeLimit.h"
#include "support/ProcessEvents.h"
#include "support/WindowTap.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <QFontMetricsF>
#include <QKeyEvent>

namespace {

class SettingsMenu : public ShellFixture {
protected:
    void TearDown() override
    {
        // The menu goes before the timer manager, whose countdown one of its rows displays, and
        // both go before the window is torn down.
        menu.reset();
        SleepTimerManager::reset();
        ShellFixture::TearDown();
    }
    void open()
    {
        menu = std::make_unique<MubixHDSettingView>(QStringLiteral("设置"), root());
        menu->showView();
    }
    // The point (137, 25) is in the row's own coordinates and is converted to the window's for
    // tap(). Row 0 opens the sleep timer and row 1 is the greeting switch.
    QPointF rowCentre(int row) const { return menu->items().at(row)->convertPoint(QPointF(137, 25), nullptr); }
    bool onScreen() const { return menu->view()->superview() != nullptr; }

    std::unique_ptr<MubixHDSettingView> menu;
};

} // namespace

TEST_F(SettingsMenu, GreetingSwitchStoresItsStateOnlyWhenTapped)
{
    ConfigProtocol::setPlayHelloMubx(false);
    open();
    EXPECT_FALSE(menu->greetingOn());
    EXPECT_FALSE(ConfigProtocol::playHelloMubix()) << "opening alone writes nothing";
    ui::Button* greeting = menu->items().at(1);
    EXPECT_EQ(greeting->imageForState(ui::Control::Normal), ui::Image::named("hd_hello_off.png"));
    tap(rowCentre(1));
    EXPECT_TRUE(ConfigProtocol::playHelloMubix());
    EXPECT_EQ(greeting->imageForState(ui::Control::Normal), ui::Image::named("hd_hello_on.png"));
    EXPECT_TRUE(onScreen()) << "the menu stays";
}

// On a full disk the switch cannot be saved: it shows what is stored, which a restart reads too,
// and the menu says that the change was not kept.
TEST_F(SettingsMenu, AGreetingSwitchThatCannotBeSavedStaysAsStoredAndSaysSo)
{
    ConfigProtocol::setPlayHelloMubx(false);
    open();
    ui::Button* greeting = menu->items().at(1);
    {
        // The limit lasts until the closing brace, so only this one tap meets the full disk. The
        // checks and the second tap below run with room again.
        FileSizeLimit fullDisk(16);
        tap(rowCentre(1));
    }
    EXPECT_FALSE(menu->greetingOn());
    EXPECT_EQ(greeting->imageForState(ui::Control::Normal), ui::Image::named("hd_hello_off.png"));
    ASSERT_NE(menu->tipsView(), nullptr);
    EXPECT_EQ(menu->tipsView()->tipContent(), MubixHDSettingView::kNotSavedTip);
    EXPECT_NE(menu->tipsView()->superview(), nullptr);
    EXPECT_FALSE(ConfigProtocol::playHelloMubix()) << "this run reads what is stored";
    // Drops the values held in memory, so the next read comes from the file as it would after a
    // restart. Without this a change that never reached the disk could still look saved.
    ConfigProtocol::resetCache();
    EXPECT_FALSE(ConfigProtocol::playHelloMubix()) << "and so does the next";

    // The failed tap left the switch off, so a single tap is enough to turn it on.
    tap(rowCentre(1));
    EXPECT_TRUE(menu->greetingOn());
    ConfigProtocol::resetCache();
    EXPECT_TRUE(ConfigProtocol::playHelloMubix()) << "with room again the switch is saved";
}

// The menu's frame keeps the thin edge and round corners of its image at any height (not the
// image stretched whole), and every row's name is whole in its place.
// The menu's tip is the text-only tip bubble: as wide as its text and 20 pt, 50 high, centred
// across 50 pt above the middle, gone 1.5 s after its latest showing.
TEST_F(SettingsMenu, TipsAreTextBubblesAboveTheMiddleForTheirTime)
{
    open();
    HDTipsView* tip = menu->tipsView();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->superview(), nullptr) << "made with the menu, not shown";
    EXPECT_EQ(tip->tipContent(), "请输入联系方式");
    const QSizeF menuSize = menu->view()->size();
    // Half the menu's height less 50, and the same for both texts: the bubble changes its width
    // with the text but keeps its centre.
    const QPointF centre(menuSize.width() / 2, menuSize.height() / 2 - 50);
    for (const QString& text : {QStringLiteral("请输入反馈内容"), QStringLiteral("发布成功，感谢您的反馈")}) {
        SCOPED_TRACE(text.toStdString());
        menu->showTipsView(text);
        EXPECT_EQ(tip->superview(), menu->view());
        EXPECT_EQ(tip->tipType(), HDTipsView::Normal);
        const qreal t = QFontMetricsF(tip->contentLayer()->font()).horizontalAdvance(text);
        EXPECT_NEAR(tip->width(), t + 20, 0.01);
        EXPECT_EQ(tip->height(), 50);
        EXPECT_EQ(tip->center(), centre);
        // With 1500 ms the first tip appears at 0 and the second at 1499. If the first one's timer
        // still ran, it would take the second away at 1500. The second must still be there at 2998
        // and go at 2999, with the last millisecond after the loop.
        clock->advance(MubixHDSettingView::kTipMs - 1);
        EXPECT_EQ(tip->superview(), menu->view()) << "a new tip has its whole time";
    }
    clock->advance(1);
    EXPECT_EQ(tip->superview(), nullptr);
}

TEST_F(SettingsMenu, TheFrameHasRoundCornersAndTheRowNamesAreWhole)
{
    open();
    ui::ImageView* frame = menu->bgView();
    const QRectF inWindow = frame->convertRect(frame->bounds(), nullptr);
    ASSERT_GT(inWindow.height(), 100);
    const QImage shot = window->renderImage();
    render(QStringLiteral("settings_menu"));
    const QPoint topLeft = inWindow.topLeft().toPoint();
    const int middle = int(inWindow.center().y());
    // Both points lie on one line at half height, 4 and 12 in from the left edge. They have the
    // same colour only if the edge is thinner than 4, so that both fall on the menu's plain
    // inside.
    EXPECT_EQ(shot.pixelColor(QPoint(topLeft.x() + 4, middle)), shot.pixelColor(QPoint(topLeft.x() + 12, middle)))
        << "a thin edge, not one stretched ten times";
    for (ui::Button* row : menu->items()) {
        for (ui::View* v : row->subviews()) {
            auto* label = qobject_cast<ui::Label*>(v);
            // A row has other subviews too; the label that starts at x = 20 holds its name. A name
            // no wider than its label is drawn without being cut.
            if (label && label->frame().x() == 20) {
                EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), label->width())
                    << label->text().toStdString();
            }
        }
    }
}

TEST_F(SettingsMenu, SubPanelsDimTheMenuAndClosingOneClosesTheWholeMenu)
{
    open();
    tap(rowCentre(0));
    ASSERT_NE(menu->timerController(), nullptr);
    EXPECT_TRUE(menu->bgView()->isHidden());
    EXPECT_EQ(menu->grayView()->alpha(), 0.5);
    tap(QPointF(20, 20)); // the dimmed layer takes no taps
    EXPECT_TRUE(onScreen());
    clock->advance(400);
    render("sleep_timer_in_menu");
    menu->timerController()->setCloseHandler(nullptr);
    menu->buttonClick(MubixHDSettingView::VersionTag);
    clock->advance(400);
    render("version_panel");
    menu->buttonClick(MubixHDSettingView::VersionCloseTag);
    // The close button starts a slide and the menu leaves the window only at its end, so it is
    // still there now and gone 400 ms later.
    EXPECT_TRUE(onScreen()) << "closes after the slide";
    clock->advance(400);
    EXPECT_FALSE(onScreen());
    // A new menu, which must come up with its rows visible although the last one was closed with
    // them hidden.
    open();
    EXPECT_FALSE(menu->bgView()->isHidden());
}

TEST_F(SettingsMenu, RemainingSleepTimeTicksInItsRow)
{
    SleepTimerManager::timerManager()->setTimeInterval(120);
    SleepTimerManager::timerManager()->startCountDown();
    open();
    // The countdown was running before the menu opened, and the row shows it at once, without
    // waiting for a tick. It reads 121 seconds for an interval of 120, and 61 seconds later 121 -
    // 61 = 60, shown as 01:00.
    EXPECT_EQ(menu->leftTimeLabel()->text(), "02:01");
    clock->advance(61 * 1000);
    EXPECT_EQ(menu->leftTimeLabel()->text(), "01:00");
    SleepTimerManager::timerManager()->stopCountDown();
    // The row follows the countdown by ticks, so the label is given one more second to turn empty
    // after the stop.
    clock->advance(1000);
    EXPECT_EQ(menu->leftTimeLabel()->text(), "");
}

TEST_F(SettingsMenu, FeedbackCountsUnitsAndKeepsTheLimits)
{
    // Two Latin letters make one unit, rounded up: "ab" is 1 and "abc" is 2. A Chinese character
    // is a unit by itself. The last text is a single sign outside the basic plane, which QString
    // holds as two code units, and it counts 2.
    for (const auto& [text, units] : {std::pair{QString(), 0}, {QStringLiteral("a"), 1}, {QStringLiteral("ab"), 1},
                                      {QStringLiteral("abc"), 2}, {QStringLiteral("音乐"), 2},
                                      {QString::fromUtf8("\xF0\x9F\x8E\xB5"), 2}})
        EXPECT_EQ(FeedbackForm::checkHasCount(text), units) << text.toStdString();
    open();
    menu->buttonClick(MubixHDSettingView::FeedbackTag);
    clock->advance(400);
    FeedbackForm* form = menu->feedbackForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->formView()->frame().y(), 10);
    // The message has the focus; Tab goes on to the contact field and round again.
    EXPECT_TRUE(form->message()->isEditing());
    for (ui::TextField* next : {form->contact(), form->message()}) {
        // The event carries a tab character as its text, as a real key press does. The message
        // must still be empty after the round, which shows that Tab moved the focus and was not
        // typed into the field.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QApplication::sendEvent(window.get(), &tab);
        EXPECT_TRUE(next->isEditing());
    }
    EXPECT_EQ(form->message()->text(), QString());
    // One short of the limit: the first insert brings the message to 400 and the second is
    // refused. As these are Chinese characters they count 400 units, which leaves 0 in the label.
    form->message()->setText(QString(399, QChar(0x4E50)));
    form->message()->insertText(QStringLiteral("乐"));
    form->message()->insertText(QStringLiteral("乐"));
    EXPECT_EQ(form->message()->text().size(), 400);
    EXPECT_EQ(form->hasCountLabel()->text(), "0");
    form->contact()->setText(QString(50, QLatin1Char('1')));
    form->contact()->insertText(QStringLiteral("2"));
    EXPECT_EQ(form->contact()->text().size(), 50);
    render("feedback_form");
}

// The frames of the form's two fields are drawn for the size they are shown at, in both looks: a
// small piece stretched over a field thickened and blurred its border. Only the field being edited
// has its frame lit, also when the other field is tapped.
TEST_F(SettingsMenu, TheFeedbackFieldsFramesAreDrawnForTheirSizeAndLitWhileEdited)
{
    open();
    menu->buttonClick(MubixHDSettingView::FeedbackTag);
    clock->advance(400);
    FeedbackForm* form = menu->feedbackForm();
    ASSERT_NE(form, nullptr);
    for (const auto& [field, editingLook] : {std::pair{form->message(), "weiboInputFrame-on.png"},
                                             {form->contact(), "feedback_contact_input_click.png"}}) {
        const auto* frame = dynamic_cast<const ui::ImageView*>(field->superview());
        ASSERT_NE(frame, nullptr);
        // Both looks are measured, the one the frame has now and the one for editing. A difference
        // of up to 2 points is allowed between the size the art is drawn for and the size it is
        // shown at.
        for (const QImage& art : {frame->image(), ui::Image::named(QLatin1String(editingLook))}) {
            const QSizeF drawnFor = ui::ImageView::pointSize(art);
            EXPECT_NEAR(drawnFor.width(), frame->frame().width(), 2) << editingLook;
            EXPECT_NEAR(drawnFor.height(), frame->frame().height(), 2) << editingLook;
        }
    }
    const auto* messageFrame = dynamic_cast<const ui::ImageView*>(form->message()->superview());
    const auto* contactFrame = dynamic_cast<const ui::ImageView*>(form->contact()->superview());
    // The message gets the focus when the form opens, so its frame is lit first, and the tap on
    // the contact field has to move the light and not just add a second one.
    EXPECT_TRUE(messageFrame->isHighlighted());
    tapInWindow(*window, form->contact()->convertPoint(QPointF(100, 15), nullptr));
    ASSERT_TRUE(form->contact()->isEditing());
    EXPECT_FALSE(messageFrame->isHighlighted());
    EXPECT_TRUE(contactFrame->isHighlighted());
}

TEST_F(SettingsMenu, FeedbackTipsForMissingFieldsAndTheServiceAnswer)
{
    ShellService service;
    // As at start-up: the network state exists before the first request asks it. One an
    // earlier test made would follow that test's clock.
    NetworkMgr::resetInstance();
    const auto network = NetworkMgr::networkMgrInstance();
    clock->advance(1); // its first look
    ASSERT_TRUE(processEventsUntil([&] { return network->isNetConnected(); }));
    // Loaded only once the network state says connected. The check after it makes sure that the
    // feedback address has arrived, as sendmess() would have nowhere to send to without it.
    ShellService::loadConfiguration();
    ASSERT_FALSE(CdnProtocol::cndprotocol()->getValueForKey("feedback").isEmpty());
    open();
    menu->buttonClick(MubixHDSettingView::FeedbackTag);
    FeedbackForm* form = menu->feedbackForm();
    form->contact()->setText(QString());
    // The contact is checked before the message. With no contact nothing is stored; with a contact
    // but no message the contact is stored all the same, so the user need not type it again.
    form->sendmess();
    EXPECT_EQ(menu->tipsView()->tipContent(), "请输入联系方式");
    EXPECT_EQ(ConfigProtocol::getUsercontact(), "");
    form->contact()->setText("me@example.org");
    form->sendmess();
    EXPECT_EQ(menu->tipsView()->tipContent(), "请输入反馈内容");
    EXPECT_EQ(ConfigProtocol::getUsercontact(), "me@example.org");
    form->message()->setText("a&b=c");
    form->sendmess();
    EXPECT_TRUE(form->message()->text().isEmpty()) << "emptied at once";
    // The tip still holds the text about the missing message, so a change of its content marks the
    // arrival of the service's answer. The field is emptied before that, when the message is sent.
    ASSERT_TRUE(processEventsUntil([&] { return menu->tipsView()->tipContent() != "请输入反馈内容"; }, 10000));
    EXPECT_EQ(menu->tipsView()->tipContent(), "发布成功，感谢您的反馈");
    clock->advance(1000 + 400);
    EXPECT_FALSE(onScreen());
    // The configuration loaded here and a network state tied to this test's clock must not reach
    // the next test.
    CdnProtocol::reset();
    NetworkMgr::resetInstance();
}
