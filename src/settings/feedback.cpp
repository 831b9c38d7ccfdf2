/*
 * Builds the body of a feedback message as key=value pairs from the user's text and the device's
 * details, with the values URL-encoded. An empty message gives a null array.
 */
#include "settings/feedback.h"

#include "foundation/MXCommonTools.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/StatisticInfo.h"
#include "foundation/UIDeviceBHIExtensi.h"
#include "platform/DeviceInfo.h"
#include "settings/ConfigProtocol.h"

#include <QMap>

QByteArray feedback::messageRequest(const QString& message, const QString& contact)
{
    if (message.isEmpty())
        return QByteArray();
    const platform::DeviceInfo device = platform::DeviceInfo::current();
    // The map sorts by key, so the body's order is alphabetical whatever the order of the inserts:
    // "contact" comes before "content".
    QMap<QString, QString> pairs;
    pairs.insert(QStringLiteral("content"), message);
    if (!contact.isEmpty())
        pairs.insert(QStringLiteral("contact"), contact);
    pairs.insert(QStringLiteral("plat"),
                 device.model.startsWith(QLatin1String("iPad")) ? QStringLiteral("3") : QStringLiteral("2"));
    // The round trip through an integer sends "0" for a version that is not a plain number.
    pairs.insert(QStringLiteral("version"), QString::number(StatisticInfo::appVersion().toInt()));
    pairs.insert(QStringLiteral("imei"), device.identifier);
    pairs.insert(QStringLiteral("sys"), device.systemVersion);
    pairs.insert(QStringLiteral("mode"), UIDeviceBHIExtensi::platformDescript());
    pairs.insert(QStringLiteral("preversion"), ConfigProtocol::lastVersion());
    pairs.insert(QStringLiteral("nettype"), MXCommonTools::isUseWifi() ? QStringLiteral("wifi") : QStringLiteral("3G"));

    QByteArray body;
    // Each pair ends in "&", the last one too: "contact=a&content=hi&" and so on.
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        body += it.key().toUtf8() + '=' + OAURLEncodingAdditions::utf8Encoding(it.value()).toLatin1() + '&';
    return body;
}
