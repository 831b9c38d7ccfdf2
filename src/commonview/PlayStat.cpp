/*
 * Picks the play-state icon for the engine's current state and shows it in one shared image view.
 * Creating the view subscribes it to the PALY_STATE notification, whose handler hands refresh to
 * the main thread; refresh reads the engine anew and turns imageNameFor's answer into an image.
 * The notification's own data is ignored, so a late refresh still shows the latest state.
 */
#include "commonview/PlayStat.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/LocalPlayback.h"
#include "playback/PlayManager.h"
#include "playback/musicplayengine.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QString kDefault = QStringLiteral("statu_play_default.png");
const QString kPlay = QStringLiteral("statu_play_highlight.png");
const QString kPause = QStringLiteral("statu_pause_highlight.png");

// The bundle ships no state icons: a play triangle or two pause bars, white when highlighted,
// grey by default, drawn at twice the point size.
QImage drawnIcon(const QString& name)
{
    // 28 pixels at ratio 2 make 14 by 14 points, the space the coordinates below are in.
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(name == kDefault ? QColor(0x99, 0x99, 0x99) : QColor(Qt::white));
    if (name == kPause) {
        painter.drawRect(QRectF(3, 2, 3, 10));
        painter.drawRect(QRectF(8, 2, 3, 10));
    } else {
        QPainterPath triangle;
        triangle.moveTo(3, 2);
        triangle.lineTo(12, 7);
        triangle.lineTo(3, 12);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
    return image;
}

QImage iconNamed(const QString& name)
{
    // Must come before the drawing fallback, which would give a triangle for an empty name; the
    // null image blanks the icon.
    if (name.isEmpty())
        return {};
    const QImage shipped = ui::Image::named(name);
    return shipped.isNull() ? drawnIcon(name) : shipped;
}

} // namespace

QString PlayStat::imageNameFor(bool online, int streamState, bool localPlaying, int managerState)
{
    if (online) {
        switch (streamState) {
        case musicplayengine::AS_STARTING_FILE_THREAD:
        case musicplayengine::AS_WAITING_FOR_DATA:
        case musicplayengine::AS_PLAYING:
        case musicplayengine::AS_BUFFERING: return kPlay;
        case musicplayengine::AS_PAUSED: return kPause;
        default: return {};
        }
    }
    // A playing local player wins over the manager's paused state.
    if (localPlaying)
        return kPlay;
    return managerState == PlayStatePaused ? kPause : QString();
}

ui::ImageView* PlayStat::Getlplaystat()
{
    static ui::ImageView* icon = [] {
        auto* view = new ui::ImageView(iconNamed(kDefault));
        const QSizeF size = ui::ImageView::pointSize(view->image());
        // A 14 by 14 point icon gets its origin at (5, 15).
        view->setFrame(QRectF(12 - size.width() / 2, 22 - size.height() / 2, size.width(), size.height()));
        platform::NotificationCenter::defaultCenter()->addObserver(
            QStringLiteral("PALY_STATE"), view,
            // A few states are announced on worker threads; the view changes on the main one.
            [](const QString&, const QVariantMap&) { platform::performOnMain(&PlayStat::refresh); });
        return view;
    }();
    return icon;
}

void PlayStat::refresh()
{
    const auto engine = musicplayengine::CreateSingleton();
    // Without a play manager the state is PlayStateNone, so a local song that is not playing shows
    // no icon.
    const PlayManager* manager = engine->playManager();
    const QString name = imageNameFor(engine->IsPlayOnline(), engine->state(), LocalPlayback::instance()->isPlaying(),
                                      manager ? manager->curPlayState() : PlayStateNone);
    // Creates the icon if this is its first use.
    Getlplaystat()->setImage(iconNamed(name));
}
