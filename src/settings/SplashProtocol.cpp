#include "settings/SplashProtocol.h"

#include "foundation/JsonReply.h"
#include "foundation/PictureDecoder.h"
#include "foundation/StatisticInfo.h"
#include "foundation/fileengine.h"
#include "platform/Clock.h"
#include "platform/DeviceInfo.h"
#include "settings/CdnProtocol.h"
#include "settings/HttpRequest.h"
#include "settings/ServiceEnvironment.h"
#include "settings/SettingsLog.h"
#include "ui/Image.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>

#include <mutex>

namespace {

std::mutex g_storeMutex;
SplashProtocol::Store g_store;

const QSize kTallScreen(640, 1136);
const QSize kFallbackScreen(320, 480);
// The tablet's screen, for a launch image that has to be drawn.
const QSize kLaunchImageSize(768, 1024);

int intOf(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toVariant().toInt(); }

// A synchronous GET tagged "Splash"; the region rule is asked. Null unless a 200 reply came.
// maxBytes bounds the reply (0: the client's own bound).
QByteArray get(const QString& url, qint64 maxBytes = 0)
{
    auto request = HttpRequest::create(url);
    request->SetMXUserAgent(QStringLiteral("Splash"));
    if (maxBytes > 0)
        request->setMaxResponseBytes(maxBytes);
    request->startSynchronous();
    if (request->failed() || request->responseStatusCode() != 200)
        return QByteArray();
    return request->responseData();
}

int today()
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs());
    return now.toString(QStringLiteral("yyyyMMdd")).toInt();
}

} // namespace

void SplashProtocol::setStore(Store store)
{
    std::lock_guard lock(g_storeMutex);
    g_store = std::move(store);
}

SplashProtocol::Store SplashProtocol::store()
{
    std::lock_guard lock(g_storeMutex);
    Store store = g_store;
    if (!store.splashInfo)
        store.splashInfo = [] { return Record(); };
    if (!store.createList)
        store.createList = [](const Record&) {};
    return store;
}

std::optional<QSize> SplashProtocol::screenMode()
{
    const platform::DeviceInfo device = platform::DeviceInfo::current();
    if (device.screenWidth <= 0 || device.screenHeight <= 0)
        return std::nullopt;
    return QSize(device.screenWidth, device.screenHeight);
}

void SplashProtocol::splashCheck(int splashId)
{
    if (splashId == 0 || splashId == store().splashInfo().splashid)
        return;
    // The service has no built-in address: without one there is nobody to ask.
    const QString service = CdnProtocol::cndprotocol()->getValueForKey(QStringLiteral("splash"));
    if (service.isEmpty())
        return;
    const QSize size = screenMode().value_or(kFallbackScreen);
    const QString url = service
        + QStringLiteral("?cmd=510&splashid=%1&width=%2&height=%3&plat=%4")
              .arg(splashId)
              .arg(size.width())
              .arg(size.height())
              .arg(StatisticInfo::urlplat().toInt());
    if (ServiceEnvironment::instance()->isOffline())
        return;
    tokenDataAndDownloadImage(get(url, JsonReply::kSmall.bytes));
}

void SplashProtocol::tokenDataAndDownloadImage(const QByteArray& reply)
{
    const std::optional<QJsonObject> read = JsonReply::readObject(reply, JsonReply::kSmall, "splash reply");
    if (!read)
        return;
    const QJsonObject& object = *read;
    if (intOf(object, "status") != 1)
        return;
    Record record;
    record.splashid = intOf(object, "splashid");
    record.startday = intOf(object, "startday");
    record.endday = intOf(object, "endday");
    const QString imageUrl = object.value(QLatin1String("imgurl")).toString();
    if (imageUrl.isEmpty())
        return;
    const QByteArray image = get(imageUrl, PictureDecoder::kMaxBytes);
    // Only a picture is kept: the kept file is shown at every start until the splash ends.
    if (!PictureDecoder::isPicture(image)) {
        qCWarning(lcSettings) << "splash picture" << loggableUrl(imageUrl) << "did not arrive or is no picture";
        return;
    }
    record.imagepath = QString(imageUrl).remove(QLatin1Char('/'));
    fileengine::writeFileToImagePath(image, record.imagepath);
    // A name the image folder refuses was not written: keep the record that still has its image.
    if (fileengine::pathFromImagePath(record.imagepath).isEmpty())
        return;
    store().createList(record);
}

QImage SplashProtocol::Default()
{
    const auto config = CdnProtocol::cndprotocol();
    // Loads the cached document when none is in memory yet.
    config->CDNConfigPath();
    if (config->getValueForKey(QStringLiteral("splashid")).toInt() > 0) {
        const Record stored = store().splashInfo();
        const int day = today();
        if (stored.startday != 0 && stored.startday <= day && day <= stored.endday) {
            const QImage image = storedImage(stored);
            if (!image.isNull())
                return image;
        }
    }
    return builtInImage();
}

// The image folder keeps the name in lower case; an older file may carry it as given.
QImage SplashProtocol::storedImage(const Record& stored)
{
    const QString path = fileengine::pathFromImagePath(stored.imagepath);
    return path.isEmpty() ? QImage() : PictureDecoder::decodeFile(path, kLaunchImageSize);
}

QString SplashProtocol::defaultImageName()
{
    return screenMode() == kTallScreen ? QStringLiteral("Default-568h@2x.png") : QStringLiteral("Default.png");
}

QImage SplashProtocol::builtInImage()
{
    const QString name = defaultImageName();
    const QImage image = ui::Image::named(name);
    if (!image.isNull())
        return image;
    return drawLaunchImage(screenMode() == kTallScreen ? kTallScreen : kLaunchImageSize);
}

// The launch image drawn when the bundle has none: a dark gradient with a disc in the middle.
QImage SplashProtocol::drawLaunchImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor(0x1b, 0x2a, 0x3a));
    background.setColorAt(1, QColor(0x0b, 0x12, 0x1a));
    painter.fillRect(image.rect(), background);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = size.width() / 6.0;
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2f, 0x9b, 0xe8));
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(QColor(0x0b, 0x12, 0x1a));
    painter.drawEllipse(centre, radius / 4, radius / 4);
    return image;
}
