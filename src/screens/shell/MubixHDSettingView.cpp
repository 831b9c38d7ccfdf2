/*
 * Builds a settings menu over a given root view and slides its panels (sleep timer, feedback,
 * version text) across it. showView puts the menu on the root view and panControl takes it off; a
 * tap on the grey layer and the end of a slide-out both lead to panControl. Rows that open a panel
 * call dim first, so the row list is hidden while the panel stands over a dark layer, and the
 * panel leaves through slideOut. Two clock callbacks run beside this, one for the remaining-time
 * label and one for the tip bubble; each is tracked by an id that is 0 when nothing is pending.
 */
#include "screens/shell/MubixHDSettingView.h"

#include "commonview/HDTipsView.h"
#include "commonview/StretchableImageView.h"
#include "foundation/UIFontMXFont.h"
#include "platform/MainThread.h"
#include "screens/share/ActivityPages.h"
#include "screens/share/ActivityViewController.h"
#include "screens/shell/FeedbackForm.h"
#include "screens/shell/ShellLog.h"
#include "settings/OperationQueue.h"
#include "share/SearchActivityBLL.h"
#include "screens/shell/MXSleepTimerController.h"
#include "screens/shell/SettingPanelParts.h"
#include "screens/shell/SleepTimerManager.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "foundation/StatisticInfo.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TapGestureRecognizer.h"

#include <QFontMetricsF>

namespace {

// The pitch exceeds the row height by 2 points, which is the room the separator line takes between
// two rows.
constexpr int kRowPitch = 52;
constexpr int kRowHeight = 50;
constexpr double kSlideSeconds = 0.3;

// Places a frame of the given size so that the point at (ax, ay) of it (fractions of its size)
// lands on the given point.
QRectF alignedFrame(const QSizeF& size, const QPointF& fraction, const QPointF& at)
{
    // With size 388 x 650, fraction (0.5, 0) and point (512, 768), the frame starts at x = 512 -
    // 194 = 318 and y = 768: the panel's top edge lies on the bottom edge of a 1024 x 768 menu,
    // just out of sight.
    return QRectF(at.x() - size.width() * fraction.x(), at.y() - size.height() * fraction.y(), size.width(),
                  size.height());
}

const QPointF kTopCentre(0.5, 0);

} // namespace

MubixHDSettingView::MubixHDSettingView(const QString& title, ui::View* rootView)
    : MubixHDViewController(title)
    , m_rootView(rootView)
{
}

MubixHDSettingView::~MubixHDSettingView()
{
    // The pending callbacks capture this, so they are cancelled before the object goes. A callback
    // that has already run has set its id back to 0 and is skipped here.
    if (m_leftTimeTicktock && m_clock)
        m_clock->cancel(m_leftTimeTicktock);
    if (m_tipRemoval && m_tipClock)
        m_tipClock->cancel(m_tipRemoval);
    // While a tip is showing, the bubble belongs to the menu's view tree; between tips it has no
    // parent, and this is the place that frees it.
    if (m_tipsView && !m_tipsView->superview())
        delete m_tipsView.data();
    // The timer panel's close handler and the feedback form's callbacks capture this, so both
    // objects go before the remaining members and the base class are destroyed.
    m_timerVC.reset();
    m_feedback.reset();
}

void MubixHDSettingView::viewDidLoad()
{
    initView();
    // buttonClick negates this flag to find the value to store, so it has to start out equal to
    // the stored setting.
    m_onOrOff = ConfigProtocol::playHelloMubix();
}

void MubixHDSettingView::initView()
{
    ui::View* menu = view();
    // Without a root view the menu gets an empty frame, and showView then has nothing to attach it
    // to.
    menu->setFrame(m_rootView ? m_rootView->bounds() : QRectF());
    menu->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    m_grayView = new ui::View(menu->bounds());
    m_grayView->setAutoresizingMask(0x3f);
    menu->addSubview(m_grayView);
    m_pan = new ui::TapGestureRecognizer;
    m_pan->addTarget([this] { panControl(); });
    m_grayView->addGestureRecognizer(m_pan);

    // The height of 169 is only a starting value: AddItemToItemView sets it anew for each row
    // added.
    m_itemView = new ui::View(QRectF(0, 0, 294, 169));
    // The frame's rounded corners keep their size however tall the menu grows.
    m_bgView = new StretchableImageView(QRectF(0, 0, 294, 169), ui::Image::named(QStringLiteral("hdmx_setting_bg.png")),
                                        10, 10);
    m_bgView->setUserInteractionEnabled(true);
    m_bgView->setAutoresizingMask(ui::View::FlexibleRightMargin | ui::View::FlexibleTopMargin);

    // The activity row exists only when the configured value reads as 1. A missing or non-numeric
    // value converts to 0, which leaves the row out and skips the fetch.
    if (CdnProtocol::cndprotocol()->getValueForKey(QStringLiteral("enableactivity")).toInt() == 1) {
        addRow(QStringLiteral("活动广场"), QRectF(20, 0, 250, 52))
            ->addTarget(ui::Control::TouchUpInside, [this] { goToActivityView(); }, this);
        getActivityInfo();
    }
    ui::Button* timerRow = addRow(QStringLiteral("定时睡眠"), QRectF(20, 0, 250, 52));
    m_leftTimeLabel = new ui::Label(QRectF(140, 0, 115, 52));
    m_leftTimeLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_leftTimeLabel->setTextColor(SettingPanelParts::hex("#53acdd"));
    m_leftTimeLabel->setFont(ui::Font::boldSystemFont(17));
    const auto timer = SleepTimerManager::timerManager();
    if (timer->isCountDowning() && timer->leftTime() > 0) {
        m_leftTimeLabel->setText(timer->leftTimeWithStr());
        startLeftTimeTick();
    }
    timerRow->addSubview(m_leftTimeLabel);
    timerRow->addTarget(ui::Control::TouchUpInside, [this] { upToTimerEvent(); }, this);

    m_greetingRow = addRow(QStringLiteral("helloMubix问候音"), QRectF(20, 0, 160, 50));
    m_greetingRow->setImage(ui::Image::named(ConfigProtocol::playHelloMubix() ? QStringLiteral("hd_hello_on.png")
                                                                              : QStringLiteral("hd_hello_off.png")));
    // The label ends at 20 + 160 = 180, where the left inset begins. In the final row of 274 x 50
    // the insets leave 77 x 29 points for the switch picture.
    m_greetingRow->setImageEdgeInsets(ui::EdgeInsets{10.5, 180, 10.5, 17});
    m_greetingRow->addTarget(ui::Control::TouchUpInside, [this] { buttonClick(GreetingTag); }, this);
    addRow(QStringLiteral("意见反馈"), QRectF(20, 0, 250, 52))
        ->addTarget(ui::Control::TouchUpInside, [this] { buttonClick(FeedbackTag); }, this);
    addRow(QStringLiteral("版本信息"), QRectF(20, 0, 200, 50))
        ->addTarget(ui::Control::TouchUpInside, [this] { buttonClick(VersionTag); }, this);

    // Must follow the last addRow, because the height read here is the sum of the rows. The rows
    // were laid out 294 wide and follow the narrowing to 274 through their flexible width.
    m_itemView->setFrame(14, 7.5, 274, m_itemView->height());
    m_bgView->addSubview(m_itemView);
    menu->addSubview(m_bgView);
    // The fraction (0, 1) pins the bottom left corner, so extra rows make the menu grow upwards.
    // Four rows give 3 * 52 + 50 = 206, plus 17.5 for the borders = 223.5; in a menu 768 high the
    // frame then runs from y = 444.5 to 668.
    m_bgView->setFrame(alignedFrame(QSizeF(294, m_itemView->height() + 17.5), QPointF(0, 1),
                                    QPointF(61, menu->height() - 100)));
    // Kept off screen until a tip is shown; the menu owns it.
    m_tipsView = new HDTipsView(QRectF(0, 0, 200, 30));
    m_tipsView->setTipContent(QStringLiteral("请输入联系方式"), HDTipsView::Normal);
    m_tipsView->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                    | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
}

// The current activity, fetched off the main thread; a failed fetch leaves the row without a page.
void MubixHDSettingView::getActivityInfo()
{
    // The fetch may outlast this object. The guarded pointer is passed through the worker and
    // tested only inside the main-thread callback, so a late result for a destroyed menu is
    // dropped.
    QPointer<MubixHDSettingView> self(this);
    OperationQueue::dispatchGlobal([self] {
        std::shared_ptr<SearchActivityInfo> info;
        try {
            info = SearchActivityBLL().getActivityInfo();
        } catch (const std::exception& e) {
            qCWarning(lcShell) << "activity row: no activity:" << e.what();
            return;
        }
        platform::performOnMain([self, info] {
            if (!self)
                return;
            self->m_activityURL = info->url;
            self->m_activityTitle = info->title;
        });
    });
}

void MubixHDSettingView::goToActivityView()
{
    // The URL stays empty until the fetch has delivered, so an early tap does nothing.
    if (m_activityURL.isEmpty())
        return;
    // The menu waits under the page and goes with it: left open, its layer would lie over
    // whatever the root screen shows next.
    if (auto page = ActivityPages::open(m_activityURL, m_activityTitle, ActivityPages::kSettingsTag))
        connect(page.get(), &ActivityViewController::closed, this, &MubixHDSettingView::panControl);
}

ui::Button* MubixHDSettingView::addRow(const QString& text, const QRectF& labelFrame)
{
    auto* row = new ui::Button;
    row->setBackgroundImage(ui::Image::named(QStringLiteral("hd_setbtnbg.png")), ui::Control::Highlighted);
    auto* label = new ui::Label(labelFrame);
    label->setText(text);
    label->setTextColor(SettingPanelParts::hex("#333333"));
    // A text wider than its place in this font shrinks to fit rather than lose its end.
    int size = 20;
    // Steps down from 20 one size at a time and stops at 12 even if the text is still too wide. If
    // widths scale with size, a text 170 wide at 20 needs 161.5 at 19 and 153 at 18, so a
    // 160-point label gets 18.
    while (size > 12 && QFontMetricsF(ui::Font::boldSystemFont(size)).horizontalAdvance(text) > labelFrame.width())
        --size;
    label->setFont(ui::Font::boldSystemFont(size));
    row->addSubview(label);
    AddItemToItemView(row);
    return row;
}

void MubixHDSettingView::AddItemToItemView(ui::Button* row)
{
    // The count before appending is the new row's index. For n = 2 the container becomes 154 high,
    // the row starts at y = 104 and the separator fills 102 to 104; the first row gets no
    // separator above it.
    const int n = int(m_items.size());
    m_itemView->setFrame(m_itemView->frame().x(), m_itemView->frame().y(), m_itemView->width(),
                         kRowPitch * n + kRowHeight);
    row->setFrame(0, kRowPitch * n, m_itemView->width(), kRowHeight);
    if (n > 0) {
        auto* line = new ui::ImageView(QRectF(0, kRowPitch * n - 2, m_itemView->width(), 2));
        line->setImage(ui::Image::named(QStringLiteral("hd_setline.png")));
        line->setBackgroundColor(SettingPanelParts::hex("#dddddd"));
        line->setAutoresizingMask(ui::View::FlexibleWidth);
        m_itemView->addSubview(line);
    }
    row->setAutoresizingMask(ui::View::FlexibleWidth);
    m_itemView->addSubview(row);
    m_items.append(row);
}

void MubixHDSettingView::startLeftTimeTick()
{
    // An id other than 0 means a tick is already pending, so repeated calls never run two chains
    // of ticks side by side.
    if (m_leftTimeTicktock)
        return;
    m_clock = platform::Clock::shared();
    m_leftTimeTicktock = m_clock->schedule(1000, this, [this] {
        // Cleared before the label update, because that update calls startLeftTimeTick again, and
        // a leftover id would make it return early and end the ticking after one second.
        m_leftTimeTicktock = 0;
        leftTimeLabelTickTock();
    });
}

void MubixHDSettingView::leftTimeLabelTickTock()
{
    const auto timer = SleepTimerManager::timerManager();
    // Zero still counts as running here, so the last second is displayed; once the countdown has
    // ended the label is emptied and no further tick is scheduled.
    if (timer->isCountDowning() && timer->leftTime() >= 0) {
        m_leftTimeLabel->setText(timer->leftTimeWithStr());
        // Rearms only while the menu is attached to a parent, so a closed menu does not keep a
        // timer going.
        if (view()->superview())
            startLeftTimeTick();
        return;
    }
    m_leftTimeLabel->setText(QString());
}

void MubixHDSettingView::showView()
{
    // Called for its effect: the view has to be built before the next line reads m_grayView, which
    // initView creates.
    view();
    if (m_grayView->alpha() == 0.5) {
        m_bgView->setHidden(false);
        if (m_backgroundView)
            m_backgroundView->setHidden(true);
        m_grayView->setBackgroundColor(Qt::transparent);
        m_grayView->setAlpha(1);
        m_pan->setEnabled(true);
    }
    if (m_rootView)
        m_rootView->addSubview(view());
}

void MubixHDSettingView::panControl()
{
    // Several paths end here, among them the grey layer's tap, a finished slide-out and a closed
    // activity page, so the menu may already be detached. Only the view is taken off; the object
    // and its panels stay.
    if (view()->superview())
        view()->removeFromSuperview();
}

void MubixHDSettingView::dim()
{
    m_bgView->setHidden(true);
    // With the tap off, touching the dark layer does not close the menu under an open panel; the
    // panel's own close action has to do it.
    m_pan->setEnabled(false);
    m_grayView->setBackgroundColor(Qt::black);
    m_grayView->setAlpha(0.5);
}

void MubixHDSettingView::slideOut(ui::View* panel, const QPointF& alignPoint, const QPointF& to)
{
    ui::View* gray = m_grayView;
    // The animation can finish after this object is gone, so its completion goes through a guarded
    // pointer and closes the menu only if it still exists.
    QPointer<MubixHDSettingView> self(this);
    ui::Animation::animate(
        kSlideSeconds,
        [=] {
            panel->setFrame(alignedFrame(panel->size(), alignPoint, to));
            gray->setAlpha(0.1);
        },
        [self](bool) {
            if (self)
                self->panControl();
        });
}

void MubixHDSettingView::upToTimerEvent()
{
    dim();
    // The controller is made at the first opening and reused, so its panel keeps its state between
    // openings, unlike the feedback form, which is made anew.
    if (!m_timerVC) {
        m_timerVC = std::make_unique<MXSleepTimerController>();
        m_timerVC->setCloseHandler([this](MXSleepTimerController* panel) {
            // The menu size is read when the panel closes rather than captured at creation, so the
            // slide still ends at the bottom edge after a turn of the screen.
            const ui::View* menu = view();
            slideOut(panel->view(), kTopCentre, QPointF(menu->width() / 2, menu->height()));
        });
        m_timerVC->view()->setFrame(view()->bounds());
    }
    ui::View* menu = view();
    ui::View* panel = m_timerVC->view();
    // Every opening starts with the panel's top edge on the menu's bottom edge, wherever the last
    // slide left it; the animation then brings that edge up to y = 50.
    panel->setFrame(alignedFrame(panel->size(), kTopCentre, QPointF(menu->width() / 2, menu->height())));
    menu->addSubview(panel);
    ui::Animation::animate(kSlideSeconds, [=] {
        panel->setFrame(alignedFrame(panel->size(), kTopCentre, QPointF(menu->width() / 2, 50)));
    });
}

void MubixHDSettingView::buttonClick(int tag)
{
    switch (tag) {
    case GreetingTag:
        // A switch that flipped without being saved would be back at the next start: it shows
        // what is stored, and says so when that is not what was asked for.
        if (!ConfigProtocol::setPlayHelloMubx(!m_onOrOff))
            showTipsView(kNotSavedTip);
        // Read back from the store rather than flipped in memory, so after a failed save the flag
        // and the picture both keep the old value.
        m_onOrOff = ConfigProtocol::playHelloMubix();
        m_greetingRow->setImage(
            ui::Image::named(m_onOrOff ? QStringLiteral("hd_hello_on.png") : QStringLiteral("hd_hello_off.png")));
        break;
    case FeedbackTag:
        dim();
        initFeedBackView();
        break;
    case VersionTag:
        dim();
        initEditionView();
        break;
    case VersionCloseTag:
        slideOut(m_backgroundView, kTopCentre, QPointF(view()->width() / 2, view()->height()));
        break;
    case FeedbackCloseTag:
        if (m_feedback && m_feedback->formView())
            slideOut(m_feedback->formView(), kTopCentre, QPointF(view()->width() / 2, view()->height()));
        break;
    default:
        panControl();
        break;
    }
}

void MubixHDSettingView::initFeedBackView()
{
    // Assigning a new form destroys the previous one. The form reports its messages through
    // showTipsView and closes through buttonClick, so it leaves by the same slide as the version
    // panel.
    m_feedback = std::make_unique<FeedbackForm>([this](const QString& text) { showTipsView(text); },
                                                [this] { buttonClick(FeedbackCloseTag); });
    ui::View* form = m_feedback->build(view());
    ui::Animation::animate(kSlideSeconds, [form] { form->setFrame(form->frame().x(), 10, form->width(), form->height()); });
}

void MubixHDSettingView::initEditionView()
{
    ui::View* menu = view();
    m_backgroundView = SettingPanelParts::centredPanel(menu, QSizeF(388, 650));
    auto* body = new ui::ImageView(QRectF(0, 0, 388, 650));
    body->setImage(ui::Image::named(QStringLiteral("hd_setbody.png")));
    body->setBackgroundColor(SettingPanelParts::hex("#f4f1ec"));
    // The close button sits in the title bar inside this picture, so the picture has to let
    // touches through to it.
    body->setUserInteractionEnabled(true);
    auto* text = new ui::Label(QRectF(25, 68, 342, 549));
    text->setFont(UIFontMXFont::boldMXFontWithSize(13));
    text->setTextColor(SettingPanelParts::hex("#666666"));
    text->setNumberOfLines(0);
    text->setText(QStringLiteral("版本号：Mubix音乐（iPad）") + QStringLiteral("V-%1").arg(StatisticInfo::builtVersion()) +
                  QStringLiteral("\n\n本软件供个人欣赏音乐使用。\n歌曲版权归其权利人所有。"));
    body->addSubview(text);
    ui::ImageView* top =
        SettingPanelParts::titleBar(QRectF(0, 0, 388, 55), QStringLiteral("hd_settop.png"), QStringLiteral("版本信息"));
    top->addSubview(SettingPanelParts::closeButton(QRectF(328, 0, 50, 50), ui::EdgeInsets{13.5, 10.5, 7.5, 10.5},
                                                   VersionCloseTag, [this] { buttonClick(VersionCloseTag); }, this));
    body->addSubview(top);
    m_backgroundView->addSubview(body);
    ui::View* panel = m_backgroundView;
    const QPointF centre(menu->width() / 2, menu->height() / 2);
    // The panel starts with its top at y = 650 and moves up to the menu's centre; in a menu 768
    // high its top comes to rest at 384 - 325 = 59.
    panel->setFrame(panel->frame().x(), 650, panel->width(), panel->height());
    ui::Animation::animate(kSlideSeconds, [panel, centre] { panel->setCenter(centre); });
}

void MubixHDSettingView::showTipsView(const QString& text)
{
    if (!m_tipsView)
        return;
    ui::View* menu = view();
    // The bubble sizes itself around the text and keeps the centre of this frame.
    m_tipsView->setFrame((menu->width() - 200) / 2, (menu->height() - 30) / 2 - 50, 200, 30);
    m_tipsView->setTipContent(text, HDTipsView::Normal);
    menu->addSubview(m_tipsView);
    // Each tip stays its whole time from its own showing.
    if (m_tipRemoval && m_tipClock)
        m_tipClock->cancel(m_tipRemoval);
    m_tipClock = platform::Clock::shared();
    m_tipRemoval = m_tipClock->schedule(kTipMs, this, [this] {
        // Cleared first, so that neither a later tip nor the destructor cancels an id that has
        // already fired.
        m_tipRemoval = 0;
        removeTipsView();
    });
}

void MubixHDSettingView::removeTipsView()
{
    // The bubble is detached, not deleted: m_tipsView still points to it for the next tip, and
    // from here on the destructor is responsible for freeing it.
    if (m_tipsView && m_tipsView->superview())
        m_tipsView->removeFromSuperview();
}
