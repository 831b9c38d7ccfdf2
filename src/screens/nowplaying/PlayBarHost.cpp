/*
 * Puts a play bar into an area and connects it to the screens its taps open. The bar reports taps
 * through its delegate interface, which the host implements, while the queue button's pulse is
 * started by a notification and moved to the main thread first. The bar owns its host, so the two
 * go together, and root has to outlive both because the host keeps it as a plain pointer.
 */
#include "screens/nowplaying/PlayBarHost.h"

#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/PlayListViewHD.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "ui/Animation.h"
#include "ui/Button.h"

#include <QPointer>

PlayBarViewHD* PlayBarHost::attach(ui::View* area, ui::View* root)
{
    auto* bar = new PlayBarViewHD(QRectF(0, 0, area->width(), PlayBarViewHD::kHeight));
    bar->setAutoresizingMask(ui::View::FlexibleWidth);
    area->addSubview(bar);
    // The pointer is dropped on purpose: the constructor makes the host a QObject child of the
    // bar, so deleting the bar deletes it too.
    new PlayBarHost(bar, root);
    return bar;
}

ui::View* PlayBarHost::rootBarArea(const QRectF& frame, ui::View* root)
{
    auto* area = new ui::View(frame);
    attach(area, root);
    return area;
}

PlayBarHost::PlayBarHost(PlayBarViewHD* bar, ui::View* root)
    : QObject(bar)
    , m_bar(bar)
    , m_root(root)
{
    bar->setBarDelegate(this);
    // The song table posts it on whichever thread queued the song.
    platform::NotificationCenter::defaultCenter()->addObserver(QStringLiteral("showAnimation"), this,
                                                               [this](const QString&, const QVariantMap&) {
                                                                   // The bar, and this host with it, may be destroyed
                                                                   // before the main thread gets to the work; the
                                                                   // guarded pointer then turns the pulse into nothing.
                                                                   QPointer<PlayBarHost> self(this);
                                                                   platform::performOnMain([self] {
                                                                       if (self)
                                                                           self->didClickCueButton();
                                                                   });
                                                               });
}

PlayBarHost::~PlayBarHost() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

void PlayBarHost::didClickCueButton()
{
    QPointer<ui::Button> button = m_bar->playListBtn();
    const QTransform swollen = QTransform::fromScale(1.6, 1.6);
    // Back to normal size first, so a notice that comes during a pulse starts a full new one. At
    // 1.6 the 32-point button swells to 51.2 points.
    button->setAffineTransform(QTransform());
    ui::Animation::animate(0.3, [button, swollen] { button->setAffineTransform(swollen); },
                           [button, swollen](bool) {
                               // The button may have gone during the 0.3 s of swelling.
                               if (!button)
                                   return;
                               button->setAffineTransform(swollen);
                               ui::Animation::animate(0.3, [button] { button->setAffineTransform(QTransform()); });
                           });
}

void PlayBarHost::singerBtnClicked() { MusicPlayViewHD::ShareInstance()->present(m_root); }

void PlayBarHost::showPlayList()
{
    // The same list may have been shown before at another size, so it takes root's present bounds
    // at each opening, and it scrolls only once it is in place.
    PlayListViewHD* list = PlayListViewHD::SharePlayListViewHD();
    list->setFrame(m_root->bounds());
    m_root->addSubview(list);
    list->ScrollToNowPlay();
}
