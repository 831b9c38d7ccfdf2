/*
 * Builds one station tile and keeps its name, picture and playing mark current. The constructor
 * lays out the subviews once; setRadioInfo then fills them and may be called again to show another
 * station. Each picture goes through setStationImage, which puts in a placeholder for a missing
 * icon and chooses the view that carries it. The mark is checked when a station is set and again
 * whenever the play queue announces a change.
 */
#include "screens/radio/RadioStationListViewControllerNormalCell.h"

#include "catalogue/RadioInfo.h"
#include "commonview/NowPlayIconWaveView.h"
#include "foundation/MXCommonTools.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayQueueBase.h"
#include "playback/PlayQueueMgr.h"
#include "screens/home/HomeArtwork.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Side of the round icon; it also gives the height in which the wave is centred on a normal tile.
constexpr qreal kIcon = 150;

// The picture cut to the circle inscribed in its square middle.
QImage circular(const QImage& image)
{
    // A null picture has no pixels to paint on, so it goes back unchanged.
    if (image.isNull())
        return image;
    // The shorter side decides the circle: a 200 x 120 picture gives side 120 and is read from x
    // 40, y 0.
    const int side = qMin(image.width(), image.height());
    // The format needs an alpha channel for the clear corners, and a new QImage starts with
    // undefined pixels, hence the fill.
    QImage round(side, side, QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    QPainter p(&round);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, side, side));
    p.setClipPath(clip);
    // In pixels: the picture may carry a pixel ratio of its own.
    p.drawImage(QRectF(0, 0, side, side), image,
                QRectF((image.width() - side) / 2.0, (image.height() - side) / 2.0, side, side));
    p.end();
    // Set only after painting: a ratio on the image would scale the painter's coordinates, which
    // are meant as pixels here.
    round.setDevicePixelRatio(image.devicePixelRatio());
    return round;
}

} // namespace

RadioStationListViewControllerNormalCell::RadioStationListViewControllerNormalCell(const QRectF& frame,
                                                                                   bool recommended)
    : ui::Button(frame)
    , m_recommended(recommended)
{
    // Comes first because the wave is centred on the backdrop built here, and because the label
    // and wave are added later to lie above it.
    if (recommended)
        buildRecommendedLook();
    // The strip sits at the bottom edge: a tile 150 high has it from y 105, one 195 high from y
    // 173.
    const qreal strip = recommended ? 22 : 45;
    m_labelText = new ui::Label(QRectF(0, height() - strip, width(), strip));
    m_labelText->setTextAlignment(Qt::AlignCenter);
    // The label covers part of the button, so it must not take the taps itself.
    m_labelText->setUserInteractionEnabled(false);
    m_labelText->setAutoresizingMask(FlexibleTopMargin | FlexibleWidth);
    // The names are written in the label's own face, not the application's.
    if (recommended) {
        m_labelText->setFont(ui::Font::systemFont(20));
        m_labelText->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
    } else {
        m_labelText->setFont(ui::Font::systemFont(18));
        m_labelText->setTextColor(Qt::white);
        m_labelText->setBackgroundColor(QColor(0, 0, 0, 153));
    }
    addSubview(m_labelText);
    // On a tile 150 wide this gives x 50 and y 55, the middle of a 150 x 150 picture; a
    // recommended tile moves it to the backdrop's centre below.
    m_iconOnPlay = new NowPlayIconWaveView(QRectF((width() - 50) / 2, (kIcon - 40) / 2, 50, 40));
    m_iconOnPlay->setUserInteractionEnabled(false);
    m_iconOnPlay->setAlpha(0);
    if (m_iconBackImgView)
        m_iconOnPlay->setCenter(m_iconBackImgView->center());
    addSubview(m_iconOnPlay);
    // Shows the placeholder until setRadioInfo brings a station.
    setStationImage(QImage());
    // The check is passed on through invokeMethod so that it runs in the tile's own thread
    // wherever the notice was posted. The QPointer covers a tile deleted before a queued call is
    // run.
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("play_queue_content_changed"), this, [this](const QString&, const QVariantMap&) {
            QPointer<RadioStationListViewControllerNormalCell> self(this);
            QMetaObject::invokeMethod(this, [self] {
                if (self)
                    self->checkPlaying();
            });
        });
}

RadioStationListViewControllerNormalCell::~RadioStationListViewControllerNormalCell()
{
    // The observer's callback holds a bare pointer to this tile, so it must not outlast it.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

// A null station empties the name and brings back the placeholder picture.
void RadioStationListViewControllerNormalCell::setRadioInfo(const std::shared_ptr<RadioInfo>& radio)
{
    m_radioInfo = radio;
    m_labelText->setText(radio ? radio->name : QString());
    setStationImage(radio ? radio->radioIcon : QImage());
    checkPlaying();
}

// The backdrop at its own size, centred at the top; the round icon centred on it.
void RadioStationListViewControllerNormalCell::buildRecommendedLook()
{
    const QImage backdrop = HomeArtwork::image(QStringLiteral("radiostationrecommendbg.png"));
    const QSizeF size = backdrop.deviceIndependentSize();
    m_iconBackImgView = new ui::ImageView(QRectF((width() - size.width()) / 2, 0, size.width(), size.height()));
    m_iconBackImgView->setImage(backdrop);
    addSubview(m_iconBackImgView);
    m_imageButton = new ui::Button(QRectF(0, 0, kIcon, kIcon));
    m_imageButton->setCenter(m_iconBackImgView->center());
    addSubview(m_imageButton);
}

ui::Button* RadioStationListViewControllerNormalCell::tapTarget() { return m_imageButton ? m_imageButton : this; }

QImage RadioStationListViewControllerNormalCell::stationImage() const
{
    return m_imageButton ? m_imageButton->backgroundImageForState(Normal) : backgroundImageForState(Normal);
}

void RadioStationListViewControllerNormalCell::setStationImage(const QImage& image)
{
    const QImage picture = !image.isNull()
        ? image
        : HomeArtwork::image(m_recommended ? QStringLiteral("radiostationrecommendicon.png")
                                           : QStringLiteral("normal_normal.png"));
    // Only the recommended tile has the inner button, so its presence decides both the target and
    // the cut to a circle. stationImage and tapTarget make the same choice.
    if (m_imageButton)
        m_imageButton->setBackgroundImage(circular(picture));
    else
        setBackgroundImage(picture);
}

void RadioStationListViewControllerNormalCell::setIsOnPlay(bool onPlay)
{
    m_isOnPlay = onPlay;
    m_iconOnPlay->setAlpha(onPlay ? 1 : 0);
    if (onPlay)
        m_iconOnPlay->StartRandomWave();
}

void RadioStationListViewControllerNormalCell::checkPlaying()
{
    const auto mgr = PlayQueueMgr::playQueueMgr();
    if (!m_radioInfo || mgr->queueType() != PlayQueueBase::TypeRadio)
        return;
    // The queue's name carries the suffix that RadioStationPlay::start appends, so the same suffix
    // has to be added here for the two to match.
    setIsOnPlay(mgr->curRadioName() == m_radioInfo->name + QStringLiteral("电台"));
}
