/*
 * Gathers the identity values from fixed strings, the device and network queries, bundle files and
 * two installed callbacks. The static operations work their answers out at each call, and the
 * constructor runs a set of them once to fill a record. The channel code and the callbacks are
 * process-wide state, each group behind its own mutex. The channel code and the salt source must
 * therefore be set before a record is built, or it keeps a null channel and an unsalted code.
 */
#include "foundation/StatisticInfo.h"

#include "foundation/FoundationLog.h"
#include "foundation/NSStringMD5.h"
#include "platform/AppBundle.h"
#include "platform/DeviceInfo.h"
#include "platform/PropertyList.h"
#include "platform/Reachability.h"

#include <QFile>
#include <QMutex>
#include <QStringDecoder>

namespace {
QMutex g_channelMutex;
QString g_channelCode;

QMutex g_sourcesMutex;
std::function<QString()> g_signSalt;
std::function<StatisticInfo::PlayCounts()> g_playCounts;

StatisticInfo::PlayCounts playCounts()
{
    // The callback is copied under the lock and run after its release, so a slow one holds up no
    // other caller, and one that comes back into this class does not deadlock on the non-recursive
    // mutex.
    std::function<StatisticInfo::PlayCounts()> source;
    {
        QMutexLocker lock(&g_sourcesMutex);
        source = g_playCounts;
    }
    // Calling an empty std::function would throw, hence the test; the default counts are all 0.
    return source ? source() : StatisticInfo::PlayCounts{};
}

} // namespace

void StatisticInfo::setSignSaltSource(std::function<QString()> source)
{
    QMutexLocker lock(&g_sourcesMutex);
    g_signSalt = std::move(source);
}

void StatisticInfo::setPlayCountsSource(std::function<PlayCounts()> source)
{
    QMutexLocker lock(&g_sourcesMutex);
    g_playCounts = std::move(source);
}

StatisticInfo::StatisticInfo()
    : m_plateFlag(plateFlag())
    , m_channelFlag(channelFlag())
    , m_version(appVersion())
    , m_udid(udid())
    , m_networkType(networkType())
    , m_encryptCode(encryptCode())
    , m_locID(locID())
    , m_cellID(cellID())
    , m_screenWidth(screenWidth())
    , m_screenHeight(screenHeight())
    , m_sysVer(sysVer())
{
}

QString StatisticInfo::appVersion() { return QStringLiteral("1100"); }
QString StatisticInfo::plateFlag() { return QStringLiteral("300"); }
QString StatisticInfo::urlplat() { return QStringLiteral("3"); }
QString StatisticInfo::locID() { return QStringLiteral("0"); }
QString StatisticInfo::cellID() { return QStringLiteral("0"); }

void StatisticInfo::initChannelCode()
{
    QMutexLocker lock(&g_channelMutex);
    g_channelCode = QStringLiteral("1002");
}

QString StatisticInfo::channelFlag()
{
    QMutexLocker lock(&g_channelMutex);
    return g_channelCode;
}

void StatisticInfo::resetChannelCode()
{
    QMutexLocker lock(&g_channelMutex);
    g_channelCode = QString();
}

QString StatisticInfo::readChannelCode()
{
    const QString path = platform::AppBundle::resourcePath(QStringLiteral("ChannelCode.dat"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // Decoding happens when the result is converted to QString, so hasError() means something only
    // after that line. One invalid sequence discards the whole text.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    return decoder.hasError() ? QString() : text;
}

QString StatisticInfo::udid() { return platform::DeviceInfo::current().identifier; }
QString StatisticInfo::sysVer() { return platform::DeviceInfo::current().systemVersion; }
QString StatisticInfo::phoneModel() { return platform::DeviceInfo::current().model; }
QString StatisticInfo::getPreferredLanguage() { return platform::DeviceInfo::current().preferredLanguage; }
int StatisticInfo::screenWidth() { return platform::DeviceInfo::current().screenWidth; }
int StatisticInfo::screenHeight() { return platform::DeviceInfo::current().screenHeight; }

QString StatisticInfo::networkType()
{
    return platform::Reachability::shared()->onMobileData() ? QStringLiteral("3") : QStringLiteral("2");
}

QString StatisticInfo::encryptCode()
{
    // Copied out under the lock and called after it, as in playCounts().
    std::function<QString()> salt;
    {
        QMutexLocker lock(&g_sourcesMutex);
        salt = g_signSalt;
    }
    if (!salt)
        qCWarning(lcFoundation) << "no source of the client's signature salt installed: the code goes unsalted";
    // The order of the parts is fixed, since another order gives another digest: identifier, then
    // "1100", then the salt.
    return NSStringMD5::md5(udid() + appVersion() + (salt ? salt() : QString()));
}

QString StatisticInfo::builtVersion()
{
    const QString path = platform::AppBundle::resourcePath(QStringLiteral("Info.plist"));
    if (path.isEmpty())
        return {};
    const QVariant info = platform::PropertyList::read(path);
    // A plist that yields no map, or a map without the key, ends as an invalid QVariant and so as
    // a null QString.
    const QVariant version = info.toMap().value(QStringLiteral("CFBundleVersion"));
    return version.isValid() ? version.toString() : QString();
}

// Each of these four asks the source anew, so values from successive calls may belong to different
// moments.
qint32 StatisticInfo::playNum() { return playCounts().play; }
qint32 StatisticInfo::localPlayNum() { return playCounts().local; }
qint32 StatisticInfo::completePlayNum() { return playCounts().complete; }
double StatisticInfo::playTotalTime() { return playCounts().seconds; }
