/*
 * Tests HDdelectAlertView, a modal question with OK and Cancel, through its animation, its answers
 * and its texts. The fixture's clock moves animations only when advanced, so a test shows the
 * dialog, advances past the drop and then taps at screen points. Taps on the buttons reach the
 * delegate, and hiding the dialog is left to the delegate or the caller. The view leaves the
 * screen only after the rise has run, which also has to hold when the dialog object is deleted
 * first.
 */
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/HDdelectAlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QPointer>
#include <memory>

namespace {

// Records each answer together with the button that was passed, so that order and sender can both
// be compared.
class DeletingScreen : public HDdelectAlertViewDelegate {
public:
    void doDelectAlertViewOkBtn(ui::Button* sender) override
    {
        answers.append(QStringLiteral("ok"));
        senders.append(sender);
    }
    void doDelectAlertViewCancelBtn(ui::Button* sender) override
    {
        answers.append(QStringLiteral("cancel"));
        senders.append(sender);
    }
    QStringList answers;
    QList<ui::Button*> senders;
};

class DeleteAlert : public UiFixture {
protected:
    // Converting to a null view gives the point in the screen coordinates that tap() takes,
    // wherever the view is nested.
    QPointF centreOf(const ui::View* view) const { return view->convertRect(view->bounds(), nullptr).center(); }
};

TEST_F(DeleteAlert, DropsInWithABounceAndRisesAwayWhenDismissed)
{
    auto dialog = std::make_unique<HDdelectAlertView>(QStringLiteral("我的最爱"));
    ui::View* panel = dialog->bodyImageView();
    EXPECT_EQ(dialog->view()->frame(), QRectF(0, 0, 1024, 768));
    // Centred across the screen: (1024 - 382) / 2 = 321.
    EXPECT_EQ(panel->frame(), QRectF(321, 72, 382, 212));

    dialog->showHdDelectAlerView();
    EXPECT_EQ(dialog->view()->superview(), root());
    // presentedFrame() is the position shown during the animation. The panel starts 150 above its
    // resting place, 72 - 150 = -78, overshoots by 20 to 92 at 250 and is back at 72 by 450.
    EXPECT_EQ(panel->presentedFrame().y(), -78);
    EXPECT_EQ(dialog->view()->alpha(), 1);
    clock->advance(250);
    EXPECT_EQ(panel->presentedFrame().y(), 92);
    clock->advance(200);
    EXPECT_EQ(panel->presentedFrame().y(), 72);
    EXPECT_EQ(panel->frame(), QRectF(321, 72, 382, 212));

    const QImage image = renderWidget(root());
    // The sheet dims the page to 40 %.
    EXPECT_NEAR(pixelAt(image, 10, 700).lightness(), 0, 110);

    dialog->hideHdDelectAlerView();
    // frame() takes the target value at once although the rise has only begun, so it cannot tell
    // whether the animation is over; the superview does.
    EXPECT_EQ(panel->frame().y(), -78);
    EXPECT_EQ(dialog->view()->superview(), root()) << "removed only when the rise ends";
    clock->advance(260);
    EXPECT_EQ(dialog->view()->superview(), nullptr);
}

TEST_F(DeleteAlert, TheButtonsReportByTagAndOnlyTheyAnswerWhileShown)
{
    int pageTaps = 0;
    // Lies under the sheet, so a count that stays at 0 shows that the sheet keeps touches from the
    // page.
    auto* pageButton = new ui::Button(QRectF(0, 700, 200, 68));
    pageButton->addTarget(ui::Control::TouchUpInside, [&pageTaps] { ++pageTaps; });
    root()->addSubview(pageButton);

    HDdelectAlertView dialog(QStringLiteral("下载任务"));
    dialog.showHdDelectAlerView();
    // The drop lasts 450, so by now the panel is at rest and the buttons are where the taps aim.
    clock->advance(500);
    tap(centreOf(dialog.OkButton())); // no delegate: nothing happens, the dialog stays
    EXPECT_EQ(dialog.view()->superview(), root());

    DeletingScreen screen;
    dialog.setDelegate(&screen);
    tap(centreOf(dialog.OkButton()));
    tap(centreOf(dialog.CancelButton()));
    tap(QPointF(100, 730));                                  // the page under the sheet
    tap(centreOf(dialog.bodyImageView()) + QPointF(0, -10)); // the panel outside the buttons
    EXPECT_EQ(screen.answers, (QStringList{QStringLiteral("ok"), QStringLiteral("cancel")}));
    EXPECT_EQ(screen.senders, (QList<ui::Button*>{dialog.OkButton(), dialog.CancelButton()}));
    EXPECT_EQ(dialog.OkButton()->tag(), 0);
    EXPECT_EQ(dialog.CancelButton()->tag(), 1);
    EXPECT_EQ(pageTaps, 0);
    EXPECT_EQ(dialog.view()->superview(), root()) << "the dialog never dismisses itself";

    // As a one-button prompt: Cancel hidden, OK keeps its place.
    const QRectF okFrame = dialog.OkButton()->frame();
    dialog.sethideCancelBtn();
    screen.answers.clear();
    // Tapped at its old place although hidden: it must take no touch, so only the OK answer is
    // recorded.
    tap(centreOf(dialog.CancelButton()));
    tap(centreOf(dialog.OkButton()));
    EXPECT_EQ(screen.answers, QStringList{QStringLiteral("ok")});
    EXPECT_EQ(dialog.OkButton()->frame(), okFrame);
}

TEST_F(DeleteAlert, TheQuestionQuotesTheNameAsGivenUnlessReplacedWhole)
{
    // The name holds markup and a placeholder on purpose. Both must appear as plain characters;
    // filling in arguments after the name was inserted would replace its %1.
    HDdelectAlertView dialog(QStringLiteral("<i>周末</i> %1"));
    EXPECT_EQ(dialog.MessageLabel()->text(), QStringLiteral("确定删除“<i>周末</i> %1”列表？"));
    EXPECT_EQ(dialog.headLable()->text(), QStringLiteral("删除提示"));
    EXPECT_EQ(dialog.MessageLabel()->textColor(), QColor(0x3c, 0x3c, 0x3c));
    EXPECT_EQ(dialog.MessageLabel()->numberOfLines(), 2);

    // A long name: the question is cut at the end of its second line.
    const QString longName = QStringLiteral("很长的列表名字").repeated(10);
    HDdelectAlertView longDialog(longName);
    // displayText gives the text as broken and cut for a width of 336, one line per row; U+2026 is
    // the ellipsis that marks the cut.
    const QStringList shown = longDialog.MessageLabel()->displayText(336).split(u'\n');
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].endsWith(QChar(0x2026)));

    // This replaces the whole question, without the wording and quotes that the constructor puts
    // around a name.
    dialog.setDelectAlertTitle(QStringLiteral("确定要退出登录吗"));
    dialog.setHeadLableStr(QStringLiteral("退出提示"));
    EXPECT_EQ(dialog.MessageLabel()->text(), QStringLiteral("确定要退出登录吗"));
    EXPECT_EQ(dialog.headLable()->text(), QStringLiteral("退出提示"));
}

TEST_F(DeleteAlert, ADialogDeletedByItsDelegateMidAnswerLeavesNothingBehindOnceDismissed)
{
    auto* dialog = new HDdelectAlertView(QStringLiteral("列表"));
    // A QPointer turns null when its object is destroyed, so the view can still be checked after
    // the dialog is gone.
    const QPointer<ui::View> view = dialog->view();
    class Closer : public HDdelectAlertViewDelegate {
    public:
        void doDelectAlertViewOkBtn(ui::Button*) override
        {
            dialog->hideHdDelectAlerView();
            // Deletes the dialog from inside its own callback, with the rise just started. Nothing
            // may use the dialog after this returns, and the view has to outlive it to finish the
            // animation.
            delete dialog;
        }
        void doDelectAlertViewCancelBtn(ui::Button*) override {}
        HDdelectAlertView* dialog = nullptr;
    } closer;
    closer.dialog = dialog;
    dialog->setDelegate(&closer);
    dialog->showHdDelectAlerView();
    clock->advance(500);
    tap(centreOf(dialog->OkButton()));
    EXPECT_EQ(view->superview(), root()) << "still rising";
    // Past the end of the rise the view must be destroyed and not merely detached, although the
    // dialog that made it no longer exists.
    clock->advance(300);
    EXPECT_TRUE(view.isNull());
}

} // namespace
