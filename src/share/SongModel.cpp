/*
 * Fetches what a shared song needs: its links, the singer's picture and a larger image address.
 * The network calls go through doGet(), which blocks the calling thread and returns a null array
 * on failure. Both link getters build a request address and let linkOf() read the answer. The
 * picture getter tries the file cache, then the catalogue, then a drawn default. Failures end in
 * an empty string or that default, not in an exception raised here.
 */
#include "share/SongModel.h"

#include "catalogue/CatalogueJson.h"
#include "catalogue/ImageProtocol.h"
#include "catalogue/SingerImageProtocol.h"
#include "foundation/JsonReply.h"
#include "foundation/NSStringMD5.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/PictureDecoder.h"
#include "foundation/fileengine.h"
#include "settings/HttpRequest.h"
#include "share/ShareHosts.h"
#include "share/ShareLinkFetcher.h"
#include "share/ShareLog.h"

#include <QJsonObject>
#include <QPainter>

namespace {

QString hashOf(const SongInfoPtr& song) { return song ? song->strFileHash() : QString(); }

} // namespace

QString SongModel::getSongInfoShardPath(const SongInfoPtr& song) const
{
    if (!song)
        return {};
    return linkOf(ShareLinkFetcher::requestUrl(song->musictitle(), song->strFileHash()));
}

QString SongModel::getTryListenUrlWithSingerInfo(const SongInfoPtr& song) const
{
    if (!song)
        return {};
    return linkOf(tryListenRequestUrl(song));
}

// The song must not be null; getTryListenUrlWithSingerInfo() checks that before coming here.
QString SongModel::tryListenPageUrl(const SongInfoPtr& song)
{
    // The length goes out in thousandths, cut to a whole number: a duration of 215.5 becomes
    // 215500.
    const int timelen = static_cast<int>(song->duration() * 1000);
    return ShareHosts::webSite() +
           QStringLiteral("/weixin/?action=single&filename=%1&hash=%2&issoft=1&timelen=%3&chl=wechat&MicroBlog=2")
               .arg(escape(song->fileName()), song->strFileHash(), QString::number(timelen));
}

QString SongModel::tryListenRequestUrl(const SongInfoPtr& song)
{
    // The key puts the salt first here, unlike the share link's.
    const QString hash = hashOf(song);
    // The page address is a value inside this query, so it is escaped as a whole, or its own "&"
    // would end it. A space in the file name, already "%20" there, becomes "%2520" here. The
    // three-argument arg() does not search these inserted escapes for markers.
    return ShareLinkFetcher::baseUrl() + QStringLiteral("?cmid=5&md5=%1&url=%2&hash=%3")
                                             .arg(NSStringMD5::md5(ShareLinkFetcher::salt() + hash),
                                                  OAURLEncodingAdditions::URLEncodedString(tryListenPageUrl(song)), hash);
}

QString SongModel::linkOf(const QString& url) const
{
    const QByteArray body = doGet(url, JsonReply::kSmall.bytes);
    if (body.isNull())
        return {};
    const QJsonObject json = JsonReply::readObject(body, JsonReply::kSmall, "share link reply").value_or(QJsonObject());
    // Reading through QVariant accepts 1 as a number or as text. A missing status or an unreadable
    // reply gives 0 and is refused.
    if (json.value(QStringLiteral("status")).toVariant().toInt() != 1) {
        qCWarning(lcShare) << "share link: unusable answer";
        return {};
    }
    return json.value(QStringLiteral("data")).toVariant().toString();
}

// Escapes by UTF-16 unit in the style of JavaScript's escape(), not by UTF-8 byte. A space (0x20)
// becomes "%20", a tab "%09" thanks to the padding to two digits, and 中 (0x4E2D) becomes "%u4e2d".
// A character outside the basic plane gives two "%u" groups.
QString SongModel::escape(const QString& text)
{
    QString out;
    for (const QChar ch : text) {
        const ushort c = ch.unicode();
        if ((c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x7A))
            out += ch;
        else if (c < 0x100)
            out += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("%u%1").arg(c, 0, 16);
    }
    return out;
}

// Takes the text before the first " - ": "Anna - Song - Live" gives "Anna". The spaces count, so
// "Jean-Luc" stays whole, as does a title with no separator. A null title gives an empty string.
QString SongModel::singerOf(const QString& title)
{
    if (title.isNull())
        return QStringLiteral("");
    const int dash = title.indexOf(QLatin1String(" - "));
    return dash < 0 ? title : title.left(dash);
}

QString SongModel::singerImageCacheName(const QString& singer)
{
    // Lower case lets "Anna" and "ANNA" share one cached file; the size in the name keeps pictures
    // of different sizes apart.
    return QStringLiteral("singerImg_%1_%2.jpg").arg(singer).arg(kSingerImageSize).toLower();
}

QImage SongModel::getSingerImgWithSingerInfo(const SongInfoPtr& song) const
{
    const QString title = song ? song->musictitle() : QString();
    const QString singer = singerOf(title);
    const QString cacheName = singerImageCacheName(singer);
    const QSize side(kSingerImageSize, kSingerImageSize);
    const QImage cached = PictureDecoder::decodeFile(fileengine::pathFromImagePath(cacheName), side);
    // An empty singer would give unrelated songs the same cache name, so a file found under it is
    // ignored, and none is written below.
    if (!singer.isEmpty() && !cached.isNull())
        return cached;

    const QJsonObject reply =
        CatalogueJson::parseObject(doGet(SingerImageProtocol::requestURL(title, title), CatalogueJson::kMaxReplyBytes))
            .value_or(QJsonObject());
    const QString url = reply.value(QStringLiteral("url")).toString();
    if (!reply.isEmpty() && reply.value(QStringLiteral("status")).toVariant().toInt() == 1 && !url.isEmpty()) {
        // The picture read is bounded like every other request, rather than waiting without end.
        const QByteArray bytes = doGet(url, PictureDecoder::kMaxBytes);
        const QImage image = PictureDecoder::decode(bytes, side);
        if (!image.isNull()) {
            // Written only once the bytes have decoded, so a broken download does not enter the
            // cache. The downloaded bytes are stored, and the next call decodes them again.
            if (!singer.isEmpty())
                fileengine::writeFileToImagePath(bytes, cacheName);
            return image;
        }
        qCWarning(lcShare) << "singer picture: no image at the given address";
    }
    // The default is not cached, so a later call asks the catalogue again.
    return defaultSingerImage();
}

QImage SongModel::defaultSingerImage()
{
    // The bundle's "play_bar_singerbg.png" is not shipped: a plain dark square with a head and
    // shoulders, drawn without fonts so any thread may make it.
    QImage image(kSingerImageSize, kSingerImageSize, QImage::Format_RGB32);
    image.fill(QColor(0x2a, 0x2f, 0x36));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x52, 0x5c));
    // These positions are fixed numbers, so changing kSingerImageSize would not scale or move the
    // figure.
    p.drawEllipse(QRectF(140, 90, 120, 120));
    p.drawEllipse(QRectF(80, 230, 240, 240));
    return image;
}

QString SongModel::getLargerImageUrlStr(const QString& listUrl) const
{
    const QByteArray body = doGet(listUrl, CatalogueJson::kMaxReplyBytes);
    if (body.isNull())
        return {};
    // An unreadable reply, a status other than 1 and an empty list all give an empty address;
    // otherwise the first one is taken.
    const auto response = ImageProtocol::createFullImageResponse(body);
    if (!response || response->status != 1 || response->urls.isEmpty())
        return {};
    return response->urls.constFirst();
}

QByteArray SongModel::doGet(const QString& url, qint64 maxBytes) const
{
    const auto request = HttpRequest::create(url);
    // A limit of zero or less leaves the request's own setting in place.
    if (maxBytes > 0)
        request->setMaxResponseBytes(maxBytes);
    request->SetMXUserAgent(QStringLiteral("Share"));
    request->setTimeOutSeconds(kTimeOutSeconds);
    request->startSynchronous();
    // A status other than 200 counts as failure even when a body came, so callers do not parse an
    // error page as an answer.
    if (request->failed() || request->responseStatusCode() != 200) {
        qCWarning(lcShare) << "share request failed:" << request->responseStatusCode() << request->errorText();
        return {};
    }
    return request->responseData();
}
