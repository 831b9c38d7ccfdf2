#include "screens/shell/AppTips.h"

#include "commonview/HDTipsView.h"
#include "commonview/HDdelectAlertView.h"
#include "lyrics/LyricFlags.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/shell/ScreenInfo.h"
#include "ui/View.h"

AppTips::AppTips(std::function<ui::View*()> host)
    : m_host(std::move(host))
{
}

AppTips::~AppTips()
{
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    if (m_removal && m_clock)
        m_clock->cancel(m_removal);
    if (m_loadingTip && !m_loadingTip->superview())
        delete m_loadingTip.data();
}

void AppTips::registerNotifications()
{
    auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("net_list_fize_size_limit"), this, [this](const QString&, const QVariantMap&) {
        QPointer<AppTips> self(this);
        platform::performOnMain([self] {
            if (self)
                self->netlistFileSizeLimit();
        });
    });
    // The refusal comes on the thread that asked to queue the songs; the add worker shows it.
    center->addObserver(QStringLiteral("cannot_play_later_for_radio_playing"), this, [](const QString&, const QVariantMap&) {
        platform::performOnMain(
            [] { HDaddMusicData::getHDaddMusicDataInstance()->showTipsForCannotPlayLater(kRadioPlaying); });
    });
}

void AppTips::showTipsViewOnMain(const QString& text, qint64 forMs)
{
    QPointer<AppTips> self(this);
    platform::performOnMain([self, text, forMs] {
        if (self)
            self->showTip(text, forMs);
    });
}

void AppTips::removeTipsOnMain()
{
    QPointer<AppTips> self(this);
    platform::performOnMain([self] {
        if (self)
            self->removeTip();
    });
}

// Off the screen; the tip is kept until the next one replaces it.
void AppTips::removeTip()
{
    if (m_loadingTip && m_loadingTip->superview())
        m_loadingTip->removeFromSuperview();
}

// A new tip replaces the one shown; it stays its time from its own showing, in the middle of the
// screen in either orientation. The add-to-list worker's overlay goes first: its sheet would
// otherwise lie over the screen, a progress text under the new tip, until its own end. Tips that
// must leave that sheet alone (the play mode, the download summary) have overlays of their own.
void AppTips::showTip(const QString& text, qint64 forMs)
{
    if (HDaddMusicData* worker = HDaddMusicData::madeInstance())
        worker->removeTipViewOnController();
    // The now-playing screen is a page presented over the root screen: while it shows, the tip
    // goes on it.
    ui::View* parent = g_isPlayView ? MusicPlayViewHD::shown() : nullptr;
    if (!parent)
        parent = m_host ? m_host() : nullptr;
    if (!parent)
        return;
    if (m_removal && m_clock)
        m_clock->cancel(m_removal);
    m_removal = 0;
    delete m_loadingTip.data();
    auto* tip = new HDTipsView(QRectF(0, 0, 10, 10));
    m_loadingTip = tip;
    const QPointF centre(ScreenInfo::width() / 2, ScreenInfo::height() / 2);
    tip->setCenter(parent->convertPointFrom(centre, nullptr));
    // The box sizes itself around the text and keeps its centre.
    tip->setTipContent(text, HDTipsView::Normal);
    tip->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin | ui::View::FlexibleTopMargin
                             | ui::View::FlexibleBottomMargin);
    // Like any view, the bubble takes the taps that land on it while it shows.
    parent->addSubview(tip);
    m_clock = platform::Clock::shared();
    m_removal = m_clock->schedule(forMs, this, [this] {
        m_removal = 0;
        removeTip();
    });
}

// The framed dialog of the root screen with its OK button only. A new notice replaces the alert
// held: one still on the screen goes with it, since its buttons answer to the alert dropped.
void AppTips::netlistFileSizeLimit()
{
    if (m_hDdelectAlertView && m_hDdelectAlertView->view())
        delete m_hDdelectAlertView->view();
    m_hDdelectAlertView = std::make_unique<HDdelectAlertView>(kQuotaMessage);
    m_hDdelectAlertView->setDelegate(this);
    m_hDdelectAlertView->setDelectAlertTitle(kQuotaMessage);
    m_hDdelectAlertView->setHeadLableStr(kQuotaTitle);
    m_hDdelectAlertView->sethideCancelBtn();
    m_hDdelectAlertView->showHdDelectAlerView();
}

void AppTips::doDelectAlertViewOkBtn(ui::Button*)
{
    if (m_hDdelectAlertView)
        m_hDdelectAlertView->hideHdDelectAlerView();
}

// The button is hidden; a tap cannot reach it.
void AppTips::doDelectAlertViewCancelBtn(ui::Button*) { doDelectAlertViewOkBtn(nullptr); }
