/*
 * Checks a message dialog that comes in many variants, each made by its own factory function. A
 * table takes the variants through the same steps: compare the texts, tap the buttons without and
 * then with a delegate, tap beside them, and draw the dialog. The delegate stores each message as
 * text, so one string comparison covers both the method called and the button that caused it. The
 * other tests cover the geometry, the setters, and the rule under the title, whose colour comes
 * from the skin.
 */
#include "SkinSandbox.h"
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/QUBELAlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <functional>
#include <memory>

namespace {

// Records every message it answers, by name.
class RecordingDelegate : public QUBELAlertViewDelete {
public:
// Writes one override per use. #name turns the method's name into text, so a button with tag 0
// that triggers OnChickOK is stored as "OnChickOK 0". Because of the override keyword, a name that
// the interface lacks does not compile.
#define RECORD(name)                                                                                                   \
    void name(ui::Button* b) override { calls.append(QStringLiteral(#name " %1").arg(b->tag())); }
    RECORD(OnChickOK)
    RECORD(OnChickCancel)
    RECORD(OnChickAdd)
    RECORD(onclickCancelBtn)
    RECORD(onNeedLoginOK)
    RECORD(onNeedLoginCancel)
    RECORD(onNotLoginVipOK)
    RECORD(onNotLoginVipCancel)
    RECORD(onOfflineLoginOK)
    RECORD(onOfflineLoginCancel)
    RECORD(onOfflineClickedOK)
    RECORD(onOfflineClickedCancel)
    RECORD(onOfflineTipsClick)
    RECORD(onSuperMusicCacheLimitConfirm)
    RECORD(onNetListFileSizeLimitConfirm)
    RECORD(onNoRightDownConfirm)
    RECORD(onNoCheckDownExceptionConfirm)
    RECORD(onCheckDownRefusedConfirm)
#undef RECORD
    QStringList calls;
};

class PopupDialog : public UiFixture {
protected:
    QPointF centreOf(const ui::View* view) const { return view->convertRect(view->bounds(), nullptr).center(); }
    // Searches the panel instead of asking titleLabel(), which is null for the initWithFrame
    // variant although that one shows a title.
    QString titleOf(const QUBELAlertView& dialog) const
    {
        // The title label is the panel's first label above the message.
        for (ui::View* view : dialog.AlertBG()->subviews()) {
            if (auto* label = qobject_cast<ui::Label*>(view); label && label != dialog.MessageLabel())
                return label->text();
        }
        // A null string equals "" in Qt, so a variant without a title label matches an empty title
        // in the table.
        return {};
    }

    SkinSandbox skins;
};

using Make = std::function<QUBELAlertView*()>;
// Its middle is (160, 300), the point from which the panel positions of the framed variants are
// worked out.
const QRectF kFrame(0, 0, 320, 600);

TEST_F(PopupDialog, EachVariantHasItsTextsButtonsAndMessages)
{
    const struct {
        const char* name;
        // Factories that take arguments are wrapped in a lambda; those without are stored as they
        // are.
        Make make;
        QString title;
        QString message;
        // An entry holds the button's title, a bar, the message name, a space and the tag, as in
        // "确 定|OnChickOK 0". The OK button comes before the cancel button.
        QStringList buttons; // "title tag message"
    } cases[] = {
        {"confirm",
         [] { return QUBELAlertView::initWithFrame(kFrame); },
         "提示",
         "",
         {"确 定|OnChickOK 0", "取 消|OnChickCancel 1"}},
        {"confirm title",
         [] { return QUBELAlertView::initinitWithFrameTitle(kFrame, "新建列表"); },
         "",
         "新建列表",
         {"确 定|OnChickAdd 0", "取 消|OnChickCancel 1"}},
        {"offline",
         QUBELAlertView::initOffLine,
         "离线提示",
         "",
         {"确 定|onOfflineClickedOK 0", "取 消|onOfflineClickedCancel 1"}},
        {"no button",
         [] { return QUBELAlertView::initWithNoUIButtonFrameMessage(kFrame, "同步中"); },
         "提示",
         "同步中",
         {}},
        {"confirm message",
         [] { return QUBELAlertView::initinitWithFrameMessage(kFrame, "确定吗"); },
         "提示",
         "确定吗",
         {"确 定|OnChickAdd 0", "取 消|OnChickCancel 1"}},
        {"no sure",
         [] { return QUBELAlertView::initNoSureBtnWithFrame(kFrame); },
         "提示",
         "",
         {"确 定|OnChickCancel 1"}},
        {"super limit",
         QUBELAlertView::initSuperMusicCacheLimit,
         "下载提示",
         "您今日超高品质下载体验次数不足，请下载其它品质歌曲",
         {"确 定|onSuperMusicCacheLimitConfirm 1"}},
        {"net list limit",
         QUBELAlertView::initNetListFileSizeLimit,
         "收藏提示",
         "网络收藏文件总大小超过5G上限，请先移出部分歌曲",
         {"确 定|onNetListFileSizeLimitConfirm 1"}},
        {"no right",
         QUBELAlertView::initNoRightToDown,
         "下载提示",
         "您还没有下载权限，请先登录或升级会员",
         {"确 定|onNoRightDownConfirm 1"}},
        {"exception",
         QUBELAlertView::initCheckDownException,
         "下载提示",
         "下载出错，请稍后重试",
         {"确 定|onNoCheckDownExceptionConfirm 1"}},
        {"refused",
         [] { return QUBELAlertView::initCheckDownRefused("<b>拒绝</b>"); },
         "下载提示",
         "<b>拒绝</b>",
         {"确 定|onCheckDownRefusedConfirm 1"}},
        {"go to login",
         QUBELAlertView::initGoToLogin,
         "提示",
         "320k高品音质下载，需要登录Mubix帐号",
         {"登 录|onNeedLoginOK 0", "取 消|onNeedLoginCancel 1"}},
        {"need login",
         QUBELAlertView::initNeedLogin,
         "下载提示",
         "立即登录Mubix帐号，享受音乐下载服务",
         {"登 录|onNeedLoginOK 0", "取 消|onNeedLoginCancel 1"}},
        {"caching",
         QUBELAlertView::initNeedLoginForCaching,
         "边听边存",
         "登录后才能使用边听边存功能",
         {"登 录|onNotLoginVipOK 0", "取 消|onNotLoginVipCancel 1"}},
        {"offline login",
         QUBELAlertView::initOfflineNotLogin,
         "离线提示",
         "立即登录Mubix帐号，享受离线播放服务",
         {"登 录|onOfflineLoginOK 0", "取 消|onOfflineLoginCancel 1"}},
        {"offline tip", QUBELAlertView::initOfflineTip, "离线提示", "离线收听已开启", {"确 定|onOfflineTipsClick 1"}},
        {"ipod", QUBELAlertView::initDelectIpodMusicViewAlert, "提示", "", {"确 定|onclickCancelBtn 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = c.make();
        root()->addSubview(dialog);
        EXPECT_EQ(titleOf(*dialog), c.title);
        EXPECT_EQ(dialog->MessageLabel()->text(), c.message);
        EXPECT_EQ(dialog->alphaview()->alpha(), 0.3);
        EXPECT_EQ(dialog->subviews(), (QList<ui::View*>{dialog->alphaview(), dialog->AlertBG()}));
        QList<ui::Button*> buttons;
        // A variant has two buttons, one or none, and the accessor of a missing one returns null.
        for (ui::Button* b : {dialog->OkButton(), dialog->CancelButton()})
            if (b)
                buttons.append(b);
        ASSERT_EQ(buttons.size(), c.buttons.size());
        RecordingDelegate delegate;
        for (ui::Button* b : buttons)
            tap(centreOf(b)); // no delegate: nothing
        // Set after a first round of taps that had nobody to report to; the same dialog must still
        // answer now.
        dialog->setAlertdelete(&delegate);
        QStringList seen, expected;
        for (int i = 0; i < buttons.size(); ++i) {
            tap(centreOf(buttons[i]));
            // value(i) gives an empty string when no message came, so a silent button shows up as
            // a mismatch and not as an index out of range.
            seen.append(buttons[i]->titleForState(ui::Control::Normal) + u'|' + delegate.calls.value(i));
        }
        EXPECT_EQ(seen, c.buttons);
        tap(centreOf(dialog->AlertBG()) + QPointF(0, -40)); // the panel outside the buttons
        tap(QPointF(5, 5));                                 // the dimming layer
        // Still one message per button: a tap beside the buttons does not count as an answer, and
        // no button reports twice.
        EXPECT_EQ(delegate.calls.size(), buttons.size());
        renderWidget(dialog);
        // The delegate is local to this pass, so the dialog that points to it has to go first.
        delete dialog;
    }
}

TEST_F(PopupDialog, LooksTakeTheirPanelAndButtonGeometry)
{
    std::unique_ptr<QUBELAlertView> framed(QUBELAlertView::initWithFrame(kFrame));
    // 269 by 166, centred on the middle of the frame: the left edge is at 160 - 134.5 = 25.5 and
    // the top at 300 - 83 = 217.
    EXPECT_EQ(framed->AlertBG()->frame(), QRectF(160 - 134.5, 300 - 83, 269, 166));
    EXPECT_EQ(framed->headBottomLineView()->frame(), QRectF(1.5, 41, 265.5, 1));
    EXPECT_EQ(framed->alphaview()->frame(), QRectF(0, 0, QUBELAlertView::screenHeight(), 580));
    EXPECT_EQ(framed->OkButton()->titleColorForState(ui::Control::Normal), QColor(0x41, 0x41, 0x41));

    std::unique_ptr<QUBELAlertView> raised(QUBELAlertView::initinitWithFrameTitle(kFrame, "t"));
    // With the same frame, this variant's panel sits 40 higher than the middle at 300.
    EXPECT_EQ(raised->AlertBG()->frame().center(), QPointF(160, 260));

    std::unique_ptr<QUBELAlertView> tall(QUBELAlertView::initNeedLogin());
    // This panel takes its size from its image, so the widths below are derived from w and not
    // from a fixed number.
    const qreal w = tall->AlertBG()->width();
    EXPECT_EQ(tall->frame(), QRectF(0, 0, 320, QUBELAlertView::screenHeight()));
    EXPECT_EQ(tall->alphaview()->frame(), QRectF(0, 0, 320, QUBELAlertView::screenHeight()));
    EXPECT_EQ(tall->AlertBG()->frame().size(), ui::ImageView::pointSize(tall->AlertBG()->image()));
    EXPECT_EQ(tall->MessageLabel()->frame(), QRectF(22, 56, w - 44, 80));
    EXPECT_EQ(tall->CancelButton()->frame(), QRectF(151, 139, 113, 33));
    EXPECT_EQ(tall->OkButton()->titleColorForState(ui::Control::Normal), QColor(0x1f, 0x1f, 0x1f));
    EXPECT_EQ(tall->OkButton()->titleLabel()->font().pixelSize(), 15);
    // There is no rule under the title in this look, so code that uses the view must allow for
    // null.
    EXPECT_EQ(tall->headBottomLineView(), nullptr);

    std::unique_ptr<QUBELAlertView> ipod(QUBELAlertView::initDelectIpodMusicViewAlert());
    // One button with equal margins: 39 on each side leaves w - 78.
    EXPECT_EQ(ipod->OkButton()->frame(), QRectF(39, 139, w - 78, 33));

    // A frame away from the origin puts the panel's centre off the dialog's middle by as much.
    std::unique_ptr<QUBELAlertView> moved(QUBELAlertView::initWithFrame(QRectF(100, 50, 320, 600)));
    // The centre is 100 + 160 = 260 and 50 + 300 = 350, although the dialog's own middle is (160,
    // 300) in the coordinates of its subviews.
    EXPECT_EQ(moved->AlertBG()->frame().center(), QPointF(260, 350));
}

TEST_F(PopupDialog, SettersActOnTheLabelsAndButtonsTheVariantMade)
{
    std::unique_ptr<QUBELAlertView> ipod(QUBELAlertView::initDelectIpodMusicViewAlert());
    // The number goes into the text twice, for the songs chosen and for the iPod songs among them.
    ipod->setDelectIpodMessageLabelWithNum(3);
    EXPECT_EQ(ipod->MessageLabel()->text(), QStringLiteral("共选择3首歌曲，3首iPod歌曲不可删除。"));
    ipod->setDelectIpodMessageLabel();
    EXPECT_EQ(ipod->MessageLabel()->text(),
              QStringLiteral("此歌曲从iTunes中导入,不支持在Mubix中删除。请到iPod音乐或者iTunes中删除"));
    ipod->setTitleStr(QStringLiteral("删除提示"));
    EXPECT_EQ(ipod->titleLabel()->text(), QStringLiteral("删除提示"));

    std::unique_ptr<QUBELAlertView> confirm(QUBELAlertView::initWithFrame(kFrame));
    // titleLabel() is null for this variant, so the call leaves the visible title alone and must
    // not fail. The ipod variant above has the label and does change.
    confirm->setTitleStr(QStringLiteral("别的"));
    EXPECT_EQ(titleOf(*confirm), QStringLiteral("提示"));
    EXPECT_EQ(confirm->titleLabel(), nullptr);
    // Acts on the button that OkButton() returns, for the normal and the highlighted state; the
    // cancel button keeps its title.
    confirm->setCancelBtnTitel(QStringLiteral("好的"));
    EXPECT_EQ(confirm->OkButton()->titleForState(ui::Control::Normal), QStringLiteral("好的"));
    EXPECT_EQ(confirm->OkButton()->titleForState(ui::Control::Highlighted), QStringLiteral("好的"));
    EXPECT_EQ(confirm->CancelButton()->titleForState(ui::Control::Normal), QStringLiteral("取 消"));
    // Takes no argument, because the size it sets is fixed at 13 pixels.
    confirm->setMessageLabelFontSize();
    EXPECT_EQ(confirm->MessageLabel()->font().pixelSize(), 13);
    confirm->setUserParam(42);
    EXPECT_EQ(confirm->userParam().toInt(), 42);

    std::unique_ptr<QUBELAlertView> titled(QUBELAlertView::initinitWithFrameTitle(kFrame, "标题"));
    titled->SetMessage(QStringLiteral("新的一行"));
    EXPECT_EQ(titled->MessageLabel()->text(), QStringLiteral("新的一行"));
    EXPECT_EQ(titled->MessageLabel()->lineBreakMode(), ui::Label::LineBreakMode::TruncateMiddle);
    confirm->setContentStr(QStringLiteral("内容"));
    EXPECT_EQ(confirm->MessageLabel()->lineBreakMode(), ui::Label::LineBreakMode::TruncateTail);
}

TEST_F(PopupDialog, TheRuleUnderTheTitleFollowsTheSkinWhenAsked)
{
    // Blue has a rule colour of its own, while pink and green share one. Green comes last, and the
    // code after the loop relies on it still being in use.
    const struct {
        const char* skin;
        QColor rule;
    } cases[] = {{"经典蓝色", QColor(0x00, 0xae, 0xef)},
                 {"优雅粉色", QColor(0xde, 0x0f, 0x7f)},
                 {"清新绿色", QColor(0xde, 0x0f, 0x7f)}};
    for (const auto& c : cases) {
        skins.useSkin(QString::fromUtf8(c.skin));
        // Made after the skin is chosen, since the rule gets its colour while the dialog is being
        // built.
        std::unique_ptr<QUBELAlertView> dialog(QUBELAlertView::initOffLine());
        EXPECT_EQ(dialog->headBottomLineView()->backgroundColor(), c.rule) << c.skin;
    }
    std::unique_ptr<QUBELAlertView> dialog(QUBELAlertView::initWithFrame(kFrame));
    skins.useSkin(QStringLiteral("经典蓝色"));
    EXPECT_EQ(dialog->headBottomLineView()->backgroundColor(), QColor(0xde, 0x0f, 0x7f)) << "made under green";
    // Reads the skin again. An existing dialog keeps its old colour through a skin change until
    // this is called.
    dialog->setBottomLineColor();
    EXPECT_EQ(dialog->headBottomLineView()->backgroundColor(), QColor(0x00, 0xae, 0xef));
}

} // namespace
