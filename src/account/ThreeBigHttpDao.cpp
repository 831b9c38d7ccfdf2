/*
 * Posts one JSON query for a list of songs and returns the entries of the reply's "List". The
 * address comes from toUrl, which prefers one given to setAddress; that address is shared by all
 * instances and guarded by a mutex. A failed exchange and a malformed reply both reach the caller
 * as HttpException.
 */
#include "account/ThreeBigHttpDao.h"

#include "account/AccountLog.h"
#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "foundation/StatisticInfo.h"
#include "foundation/Str.h"
#include "settings/HttpException.h"

#include <QJsonDocument>
#include <QUrl>

#include <mutex>

namespace {

std::mutex g_addressMutex;
QString g_address;

} // namespace

ThreeBigHttpDao::ThreeBigHttpDao() { setMaxReplyBytes(CatalogueJson::kMaxReplyBytes); }

QString ThreeBigHttpDao::toUrl()
{
    {
        std::lock_guard lock(g_addressMutex);
        if (!g_address.isEmpty())
            return g_address;
    }
    // Only the host name is taken over: a configured address with port 80 and a path still leads
    // to port 6500 and kPath. QUrl finds a host only in text that has the "//" part.
    const QString host = QUrl(CatalogueConfig::serviceHost()).host();
    return QStringLiteral("http://%1:%2%3").arg(host).arg(kPort).arg(QLatin1String(kPath));
}

void ThreeBigHttpDao::setAddress(const QString& url)
{
    std::lock_guard lock(g_addressMutex);
    g_address = url;
}

QJsonArray ThreeBigHttpDao::checkIsThreeBigMusic(const QList<SongInfoPtr>& songs, const NetUserInfo& user,
                                                 const QVariantMap& header) const
{
    // One object per song in the order given, duplicates included; an empty song list still sends
    // a request, with an empty "List".
    QJsonArray list;
    for (const SongInfoPtr& song : songs)
        list.append(QJsonObject{{QStringLiteral("Hash"), song->strFileHash()}, {QStringLiteral("Name"), song->fileName()}});
    const QJsonObject request{
        {QStringLiteral("List"), list},
        {QStringLiteral("Version"), QJsonValue::fromVariant(Str::stringToNumber(StatisticInfo::appVersion()))},
        {QStringLiteral("UserID"), QJsonValue::fromVariant(Str::stringToNumber(user.userID))},
        {QStringLiteral("ChannelID"), QJsonValue::fromVariant(Str::stringToNumber(StatisticInfo::channelFlag()))}};
    const QByteArray reply =
        doPostThrowHttpExceptionWithUrl(toUrl(), QJsonDocument(request).toJson(QJsonDocument::Compact), header);
    // An unreadable reply is raised with the same code as a failed exchange, so one handler covers
    // both.
    const std::optional<QJsonObject> json = CatalogueJson::parseObject(reply);
    if (!json) {
        qCWarning(lcAccount) << "hash-information reply is no JSON object";
        throw HttpException(HttpException::kTransportError, QStringLiteral("返回数据异常"));
    }
    if (!json->contains(QLatin1String("List"))) {
        qCWarning(lcAccount) << "hash-information reply without a list";
        throw HttpException(HttpException::kTransportError, QStringLiteral("返回数据异常"));
    }
    const QJsonValue entries = json->value(QLatin1String("List"));
    // A lone entry becomes an array of one, so callers can loop in either case. A null "List"
    // gives one null entry, whose toObject() is empty.
    return entries.isArray() ? entries.toArray() : QJsonArray{entries};
}
