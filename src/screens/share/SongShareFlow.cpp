/*
 * Keeps the one share under way in a function-local static and leads it from the menu to its
 * target. shareSong() replaces any earlier flow, fills the menu and shows it; the menu calls
 * clickMenuAtIndex() after its slide, which opens the composer or hands over to QQ. The picture
 * may arrive during any of this, so it is stored and also passed to a composer that is already
 * open. The flow owns the composer until it closes, while the host and the sheet are held weakly.
 */
#include "screens/share/SongShareFlow.h"

#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/share/QQSongShare.h"
#include "screens/share/ShareScreensLog.h"
#include "screens/share/SharedMenuSheet.h"
#include "screens/share/WeiBoShareViewControllerHDSong.h"
#include "ui/Image.h"
#include "ui/TextField.h"
#include "ui/View.h"

#include <QPainter>

namespace {

std::unique_ptr<SongShareFlow>& g_flow()
{
    static std::unique_ptr<SongShareFlow> flow;
    return flow;
}

// A target's picture: the bundle's, else a disc in the platform's colour with its initial.
QImage targetIcon(const QString& name, const QColor& colour, const QString& initial)
{
    QImage image = ui::Image::named(name);
    if (!image.isNull())
        return image;
    image = QImage(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 112, 112));
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 120, 120), Qt::AlignCenter, initial);
    // Set after the drawing, which works in plain pixels. At ratio 2 the 120 px image shows at 60
    // × 60 pt, the size of the menu's button.
    image.setDevicePixelRatio(2);
    return image;
}

} // namespace

bool SongShareFlow::shareSong(ui::View* host, const SongInfoPtr& song, const QImage& picture)
{
    if (!host || !song) {
        qCInfo(lcShareScreens) << "share: no song playing";
        return false;
    }
    g_flow().reset(new SongShareFlow(host, song, picture));
    SongShareFlow* flow = g_flow().get();
    auto* sheet = new SharedMenuSheet;
    // The order of these calls gives the menu indexes 0 and 1, which must match Target's Microblog
    // and QQ.
    sheet->addMenuImg(targetIcon(QStringLiteral("weiboshareSinaIcon.png"), QColor(0xdf, 0x3d, 0x49), QStringLiteral("微")),
                      QStringLiteral("新浪微博"));
    sheet->addMenuImg(targetIcon(QStringLiteral("weiboshareQQIcon.png"), QColor(0x12, 0xb7, 0xf5), QStringLiteral("Q")),
                      QStringLiteral("QQ客户端"));
    sheet->setDelegate(flow);
    flow->m_sheet = sheet;
    MusicPlayViewHD::markAsPanel(sheet);
    if (!sheet->show()) {
        // Not shown, the sheet has no closing slide to delete it, so it goes here.
        delete sheet;
        g_flow().reset();
        return false;
    }
    return true;
}

bool SongShareFlow::shareFromNowPlaying(MusicPlayViewHD* screen)
{
    if (!screen || !shareSong(screen, MusicPlayViewHD::playingSong()))
        return false;
    // If another share replaces this one before the picture is made, the pointer is null and the
    // picture is dropped.
    QPointer<SongShareFlow> flow(current());
    screen->takeSharePicture(flow, [flow](const QImage& picture) {
        if (flow)
            flow->setPicture(picture);
    });
    return true;
}

void SongShareFlow::setPicture(const QImage& picture)
{
    m_picture = picture;
    if (m_composer)
        m_composer->setShareImage(picture);
}

SongShareFlow* SongShareFlow::current() { return g_flow().get(); }

void SongShareFlow::reset() { g_flow().reset(); }

SongShareFlow::SongShareFlow(ui::View* host, const SongInfoPtr& song, const QImage& picture)
    : m_host(host)
    , m_song(song)
    , m_picture(picture)
{
}

void SongShareFlow::clickMenuAtIndex(int index)
{
    // QQ gets the picture as it is at this moment, null if it has not come yet.
    if (index == Microblog)
        openComposer();
    else if (index == QQ)
        QQSongShare::share(m_song, m_picture);
}

void SongShareFlow::openComposer()
{
    // The host can have been destroyed while the menu was open.
    if (!m_host)
        return;
    m_composer = std::make_unique<WeiBoShareViewControllerHDSong>();
    m_composer->setDelegate(this);
    ui::View* v = m_composer->view();
    MusicPlayViewHD::markAsPanel(v);
    v->setFrame((m_host->width() - v->width()) / 2, kComposerTop, v->width(), v->height());
    // Over the now-playing screen the composer is one of its panels: it slides in inside the
    // screen's dimming, and goes once it has risen out of it.
    if (auto* screen = qobject_cast<MusicPlayViewHD*>(m_host.data())) {
        // The comparison below keeps a late callback for an old composer from releasing a newer
        // one.
        const QPointer<SongShareFlow> self(this);
        const QPointer<WeiBoShareViewControllerHDSong> composer(m_composer.get());
        screen->ShowAlertView(v, [self, composer] {
            if (self && composer && self->m_composer.get() == composer)
                self->m_composer.release()->deleteLater();
        });
    } else {
        m_host->addSubview(v);
    }
    m_composer->setSong(m_song);
    m_composer->setShareImage(m_picture);
    m_composer->textView()->becomeFirstResponder(); // the composer's one field takes the typing
}

void SongShareFlow::WeiBoShareViewControllerHDClose(WeiBoShareViewControllerHD* composer)
{
    // A composer already released or replaced is ignored, so a repeated close does nothing.
    if (composer != m_composer.get())
        return;
    auto* screen = qobject_cast<MusicPlayViewHD*>(m_host.data());
    if (screen && screen->alertView() == composer->view()) {
        // The composer stays owned here until the callback given to ShowAlertView releases it.
        screen->RemoveAlertViewController();
        return;
    }
    composer->view()->removeFromSuperview();
    // Closed from the composer's own timer or button: it goes once that call has returned.
    m_composer.release()->deleteLater();
}
