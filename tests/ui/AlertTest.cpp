#include "UiFixture.h"

#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/NativeViewHost.h"

#include <QPointer>
#include <QWidget>

namespace {

struct Answers : ui::AlertViewDelegate, ui::ActionSheetDelegate {
    QList<int> clicked;
    QList<int> dismissed;
    void alertViewClickedButtonAtIndex(ui::AlertView*, int index) override { clicked << index; }
    void alertViewDidDismissWithButtonIndex(ui::AlertView*, int index) override { dismissed << index; }
    void actionSheetClickedButtonAtIndex(ui::ActionSheet*, int index) override { clicked << index; }
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet*, int index) override { dismissed << index; }
};

class AlertTest : public UiFixture {
protected:
    QPointF centreOf(ui::View* view) { return view->convertPoint(view->bounds().center(), nullptr); }
};

TEST_F(AlertTest, AnAlertCoversTheWindowAndReportsTheTappedButton)
{
    Answers answers;
    QPointer<ui::AlertView> alert = new ui::AlertView(QStringLiteral("提示"), QStringLiteral("确定要删除吗？"),
                                                      &answers, QStringLiteral("取消"), {QStringLiteral("确定")});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->numberOfButtons(), 2);
    ASSERT_TRUE(alert->show());
    EXPECT_TRUE(alert->isShown());

    // Two buttons side by side, cancel on the left; the page below takes no touches.
    ui::Button* cancel = alert->buttonAtIndex(0);
    ui::Button* ok = alert->buttonAtIndex(1);
    EXPECT_LT(centreOf(cancel).x(), centreOf(ok).x());
    EXPECT_EQ(window->viewScene()->hitTest(QPointF(5, 5)), alert.data());

    tap(centreOf(ok));
    EXPECT_EQ(answers.clicked, QList<int>{1});
    EXPECT_TRUE(answers.dismissed.isEmpty());
    clock->advance(250);
    EXPECT_EQ(answers.dismissed, QList<int>{1});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alert.isNull());
    EXPECT_EQ(window->viewScene()->hitTest(QPointF(5, 5)), root());
}

TEST_F(AlertTest, AnActionSheetOrdersItsButtonsAndATapBesideItCancels)
{
    Answers answers;
    auto* sheet = new ui::ActionSheet(QString(), &answers, QStringLiteral("取消"), QStringLiteral("删除"),
                                      {QStringLiteral("分享"), QStringLiteral("下载")});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), QStringLiteral("下载"));
    ASSERT_TRUE(sheet->showInView(root()));
    EXPECT_EQ(sheet->buttonAtIndex(3), nullptr); // the tablet draws no cancel button
    EXPECT_LT(centreOf(sheet->buttonAtIndex(1)).y(), centreOf(sheet->buttonAtIndex(2)).y());

    tap(QPointF(5, 5));
    clock->advance(250);
    EXPECT_EQ(answers.clicked, QList<int>{3});
    EXPECT_EQ(answers.dismissed, QList<int>{3});
}

} // namespace

// A native widget (an in-window web page) lies above everything the scene draws: left over an
// alert it hides the alert's box while the alert's backdrop holds every touch, the page's own
// back and close among them. The page gives way while an alert is up, whichever came first, and
// shows again once the last alert is answered.
TEST_F(AlertTest, AnInWindowPageGivesWayToAnAlertUntilItIsAnswered)
{
    const auto pageAt = [this](const QRectF& frame) {
        auto* host = new ui::NativeViewHost(frame);
        host->setWidget(new QWidget(ui::NativeViewHost::nativeParent()));
        root()->addSubview(host);
        return host;
    };
    const auto settle = [this] {
        clock->advance(250);
        QApplication::processEvents();
    };
    ui::NativeViewHost* before = pageAt(QRectF(0, 46, 1024, 600));
    settle();
    ASSERT_FALSE(before->widgetGeometry().isEmpty());

    Answers answers;
    auto* first = new ui::AlertView(QStringLiteral("Mubix音乐"), QStringLiteral("新活动"), &answers,
                                    QStringLiteral("关闭"), {QStringLiteral("显示")});
    ASSERT_TRUE(first->show());
    auto* second = new ui::AlertView(QStringLiteral("提示"), QStringLiteral("有新版本"), &answers,
                                     QStringLiteral("取消"), {QStringLiteral("确定")});
    ASSERT_TRUE(second->show());
    settle();
    EXPECT_TRUE(before->widgetGeometry().isEmpty()) << "the alerts' boxes show over the page";

    // The top alert's answer opens a page while the other alert is still up.
    tap(centreOf(second->buttonAtIndex(1)));
    ui::NativeViewHost* after = pageAt(QRectF(0, 46, 1024, 600));
    settle();
    EXPECT_EQ(answers.dismissed, QList<int>{1});
    EXPECT_TRUE(before->widgetGeometry().isEmpty());
    EXPECT_TRUE(after->widgetGeometry().isEmpty()) << "the alert left up is still answerable";
    EXPECT_EQ(window->viewScene()->hitTest(centreOf(first->buttonAtIndex(0))), first->buttonAtIndex(0));

    tap(centreOf(first->buttonAtIndex(0)));
    settle();
    EXPECT_FALSE(before->widgetGeometry().isEmpty());
    EXPECT_FALSE(after->widgetGeometry().isEmpty());
    EXPECT_EQ(window->viewScene()->hitTest(QPointF(5, 5)), root()) << "nothing is left over the page";
}
