#include "screens/radio/RadioStationListViewControllerNormalCell.h"

#include "catalogue/RadioInfo.h"
#include "commonview/NowPlayIconWaveView.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayQueueBase.h"
#include "playback/PlayQueueMgr.h"
#include "screens/home/HomeArtwork.h"
#include "ui/Label.h"

RadioStationListViewControllerNormalCell::RadioStationListViewControllerNormalCell(const QRectF& frame,
                                                                                   bool recommended)
    : ui::Button(frame)
    , m_recommended(recommended)
{
    const qreal strip = recommended ? 22 : 45;
    m_labelText = new ui::Label(QRectF(0, height() - strip, width(), strip));
    m_labelText->setTextAlignment(Qt::AlignCenter);
    m_labelText->setUserInteractionEnabled(false);
    m_labelText->setAutoresizingMask(FlexibleTopMargin | FlexibleWidth);
    if (recommended) {
        m_labelText->setFont(UIFontMXFont::MXFontWithSize(20));
        m_labelText->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
    } else {
        m_labelText->setFont(UIFontMXFont::MXFontWithSize(18));
        m_labelText->setTextColor(Qt::white);
        m_labelText->setBackgroundColor(QColor(0, 0, 0, 153));
    }
    addSubview(m_labelText);
    m_iconOnPlay = new NowPlayIconWaveView(QRectF((width() - 50) / 2, (150 - 40) / 2, 50, 40));
    m_iconOnPlay->setUserInteractionEnabled(false);
    m_iconOnPlay->setAlpha(0);
    addSubview(m_iconOnPlay);
    setStationImage(QImage());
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
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

void RadioStationListViewControllerNormalCell::setRadioInfo(const std::shared_ptr<RadioInfo>& radio)
{
    m_radioInfo = radio;
    m_labelText->setText(radio ? radio->name : QString());
    setStationImage(radio ? radio->radioIcon : QImage());
    checkPlaying();
}

void RadioStationListViewControllerNormalCell::setStationImage(const QImage& image)
{
    if (!image.isNull()) {
        setBackgroundImage(image);
        return;
    }
    setBackgroundImage(HomeArtwork::image(m_recommended ? QStringLiteral("radiostationrecommendicon.png")
                                                        : QStringLiteral("normal_normal.png")));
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
    setIsOnPlay(mgr->curRadioName() == m_radioInfo->name + QStringLiteral("电台"));
}
