/*
 * Tests a popup dialog with a title, a message and a row of buttons: its layout, its skin colour
 * and how it reports a tap and goes away. Most tests build a dialog, put it into the root view and
 * compare frames with sums of fixed margins and measured text. The delegates defined here either
 * log the calls they get or supply a message view and a width. Dialogs that no tap closes are
 * deleted by the test itself.
 */
#include "SkinSandbox.h"
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/QUBELAlertView2.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPointer>

namespace {

// Both callbacks write into one list, so the list also proves their order. The second one notes
// whether the dialog still has a superview at the moment of the call.
class Listener : public QUBELAlertView2Delegate {
public:
    void clickBtnIndex(unsigned index) override { calls.append(QStringLiteral("index %1").arg(index)); }
    void QUBELAlertView2_clickBtnIndex(QUBELAlertView2* dialog, unsigned index) override
    {
        calls.append(QStringLiteral("dialog %1 %2").arg(index).arg(dialog->superview() ? "shown" : "gone"));
    }
    QStringList calls;
};

// With view left null it stands for a delegate that supplies nothing, and the dialog then has to
// fall back to its own message label.
class OwnMessage : public QUBELAlertView2Delegate {
public:
    ui::View* createMessageViewWithQUBELAlertView(QUBELAlertView2*) override { return view; }
    qreal alerViewWidth() const override { return 300; }
    ui::View* view = nullptr;
};

class SecondPopup : public UiFixture {
protected:
    // Converting to a null view gives the coordinates that tap expects, whatever the nesting of
    // the view.
    QPointF centreOf(const ui::View* view) const { return view->convertRect(view->bounds(), nullptr).center(); }
    // Keeps the order of the subviews, which the tests take as left to right. A subview that is no
    // button would show up as a null entry.
    QList<ui::Button*> buttons(QUBELAlertView2* dialog) const
    {
        QList<ui::Button*> found;
        for (ui::View* v : dialog->buttonRow()->subviews())
            found.append(qobject_cast<ui::Button*>(v));
        return found;
    }
    SkinSandbox skins;
};

TEST_F(SecondPopup, RowsOfOneToThreeButtonsShareTheRowWidth)
{
    // The row is 240 wide with gaps of 10: one button gets 240 - 20 = 220, two get (240 - 30) / 2
    // = 105 each, three get (240 - 40) / 3. A fourth title is counted by numberOfBtns but gets no
    // button, so its case expects the places of three.
    const struct {
        QStringList titles;
        QList<qreal> xs;
        qreal width;
    } cases[] = {
        {{"确定"}, {10}, 220},
        {{"确定", "取消"}, {10, 125}, 105},
        {{"一", "二", "三"}, {10, 10 + 10 + 200.0 / 3, 10 + 2 * (10 + 200.0 / 3)}, 200.0 / 3},
        {{"一", "二", "三", "四"}, {10, 10 + 10 + 200.0 / 3, 10 + 2 * (10 + 200.0 / 3)}, 200.0 / 3},
        {{}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.titles.size());
        auto* dialog = new QUBELAlertView2(QStringLiteral("提示"), QStringLiteral("消息"), nullptr, c.titles);
        EXPECT_EQ(dialog->numberOfBtns(), c.titles.size());
        dialog->showInView(root());
        const QList<ui::Button*> row = buttons(dialog);
        ASSERT_EQ(row.size(), c.xs.size());
        for (int i = 0; i < row.size(); ++i) {
            EXPECT_NEAR(row[i]->frame().x(), c.xs[i], 1e-9);
            EXPECT_NEAR(row[i]->frame().width(), c.width, 1e-9);
            EXPECT_EQ(row[i]->tag(), i);
            EXPECT_EQ(row[i]->titleForState(ui::Control::Normal), c.titles[i]);
        }
        if (c.titles.size() == 2)
            renderWidget(root());
        // Each dialog must leave the root view before the next case adds its own.
        delete dialog;
    }
}

TEST_F(SecondPopup, APanelImageTallerThanTheContentSetsThePanelsHeight)
{
    auto* dialog = new QUBELAlertView2(QStringLiteral("提示"), QStringLiteral("短"), nullptr, {QStringLiteral("好")});
    QImage tall(100, 400, QImage::Format_ARGB32);
    tall.fill(Qt::white);
    dialog->setBackGroupImg(tall);
    dialog->showInView(root());
    EXPECT_EQ(dialog->frame(), root()->bounds());
    // The image's 400 wins over the shorter content, and the panel is centred in the 1024 x 768
    // root: x is 384.5 and y is 184. The button row hangs from the bottom, 400 - 20 - 35 = 345.
    EXPECT_EQ(dialog->panel()->frame(), QRectF((1024 - 255) / 2.0, (768 - 400) / 2.0, 255, 400));
    EXPECT_EQ(dialog->buttonRow()->frame(), QRectF(7.5, 400 - 20 - 35, 240, 35));
    delete dialog;

    // A short image stretches to the content: title 48, gaps 15, message, row 35, bottom 20.
    auto* content = new QUBELAlertView2(QStringLiteral("提示"), QStringLiteral("一\n二"), nullptr, {"好"});
    QImage flat(100, 20, QImage::Format_ARGB32);
    flat.fill(Qt::white);
    content->setBackGroupImg(flat);
    content->showInView(root());
    // Measured from the label's own font, so the expected height holds with whatever font the
    // machine has.
    const qreal lineHeight = QFontMetricsF(content->messageLabel()->font()).height();
    EXPECT_EQ(content->messageLabel()->numberOfLines(), 2);
    EXPECT_DOUBLE_EQ(content->panel()->height(), 48 + 15 + 2 * lineHeight + 15 + 35 + 20);
    delete content;
}

TEST_F(SecondPopup, MessageLinesCountEachPieceByTheMessageWidth)
{
    // Never shown; it only lends the font of its message label for measuring.
    QUBELAlertView2 measure;
    const QFontMetricsF metrics(measure.messageLabel()->font());
    QString longPiece;
    // Grows the piece to just over two and a half lines of 230, so that it needs 3 lines. Stopping
    // mid-line keeps small differences in text width from changing the count.
    while (metrics.horizontalAdvance(longPiece) < 2.5 * 230)
        longPiece += u'长';
    auto* dialog = new QUBELAlertView2(QStringLiteral("提示"), longPiece + u'\n' + QStringLiteral("短"), nullptr, {});
    dialog->showInView(root());
    EXPECT_EQ(dialog->messageLabel()->numberOfLines(), 3 + 1);
    delete dialog;
}

TEST_F(SecondPopup, ATapTellsTheDelegateBothWaysThenTheDialogIsGone)
{
    Listener listener;
    auto* dialog = new QUBELAlertView2(QStringLiteral("提示"), QStringLiteral("继续吗"), &listener,
                                       {QStringLiteral("继续"), QStringLiteral("取消")});
    const QPointer<QUBELAlertView2> alive = dialog;
    // The caption is already there, so the answer is index 0, although the button itself is added
    // as a third one.
    EXPECT_EQ(dialog->addBtnTitle(QStringLiteral("继续")), 0u) << "the first equal caption's index";
    EXPECT_EQ(dialog->numberOfBtns(), 3);
    ASSERT_TRUE(dialog->show());
    tap(centreOf(buttons(dialog)[1]));
    EXPECT_EQ(listener.calls, (QStringList{QStringLiteral("index 1"), QStringLiteral("dialog 1 shown")}));
    EXPECT_EQ(dialog->superview(), nullptr);
    // The dialog leaves its superview at once but is destroyed by a deferred delete, after the
    // button's tap handler has returned. No event loop runs here, so the delete has to be sent by
    // hand before the pointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(SecondPopup, ADelegateMaySupplyTheMessageViewAndNullGivesTheBuiltInOne)
{
    OwnMessage own;
    own.view = new ui::View(QRectF(0, 0, 280, 90));
    auto* dialog = new QUBELAlertView2(QStringLiteral("提示"), QStringLiteral("内置"), &own, {QStringLiteral("好")});
    dialog->showInView(root());
    EXPECT_EQ(own.view->superview(), dialog->panel());
    // Placed at y 63, below the title's 48 and a gap of 15, with its own size kept. The panel
    // takes the delegate's width of 300 and not the usual 255.
    EXPECT_EQ(own.view->frame(), QRectF(0, 63, 280, 90));
    EXPECT_EQ(dialog->panel()->width(), 300);
    delete dialog;

    OwnMessage none;
    auto* builtIn = new QUBELAlertView2(QStringLiteral("提示"), QStringLiteral("内置"), &none, {});
    builtIn->showInView(root());
    EXPECT_NE(builtIn->messageLabel()->superview(), nullptr);
    delete builtIn;
}

TEST_F(SecondPopup, TheLineUnderTheTitleTakesTheSkinsColour)
{
    const struct {
        const char* skin;
        QColor line;
    } cases[] = {{"经典蓝色", QColor(0x00, 0xae, 0xef)},
                 {"优雅粉色", QColor(0xf4, 0x6f, 0x7b)},
                 {"清新绿色", QColor(0xde, 0x0f, 0x7f)}};
    for (const auto& c : cases) {
        skins.useSkin(QString::fromUtf8(c.skin));
        QUBELAlertView2 dialog;
        // The view comes back without a parent, so the caller has to own it.
        std::unique_ptr<ui::View> line(dialog.createLineView());
        EXPECT_EQ(line->backgroundColor(), c.line) << c.skin;
    }
}

} // namespace
