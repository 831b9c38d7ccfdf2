/*
 * Supplies the client facts that reports carry: platform, version, device, network, channel and
 * play counts. The static functions work out their answer at the time of the call, while a
 * constructed object is a snapshot of part of them. The channel code is the one value kept here,
 * behind its own mutex, and is empty until initChannelCode has run.
 */
#include "statistic/StatisticInfo.h"

#include "foundation/MXCommonTools.h"
#include "foundation/NSStringMD5.h"
#include "platform/AppBundle.h"
#include "platform/DeviceInfo.h"
#include "platform/PropertyList.h"
#include "settings/ConfigProtocol.h"
#include "statistic/PlayStatisticMgr.h"

#include <QFile>
#include <QMutex>
#include <QStringDecoder>

namespace {
QMutex g_channelMutex;
QString g_channelCode;
} // namespace

// Copies the values once. An object built before initChannelCode keeps an empty channel flag, and
// one built on Wi-Fi keeps network type 2 after the connection changes.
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

// Returns the whole file as text, line ends included, and does not store it as the channel code. A
// missing or unreadable file and malformed UTF-8 all give a null string.
QString StatisticInfo::readChannelCode()
{
    const QString path = platform::AppBundle::resourcePath(QStringLiteral("ChannelCode.dat"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder works lazily: converting to QString does the decoding, so it has to happen
    // before hasError is asked and while the bytes from readAll still exist.
    const QString text = decoder(file.readAll());
    return decoder.hasError() ? QString() : text;
}

QString StatisticInfo::udid() { return platform::DeviceInfo::current().identifier; }
QString StatisticInfo::sysVer() { return platform::DeviceInfo::current().systemVersion; }
QString StatisticInfo::phoneModel() { return platform::DeviceInfo::current().model; }
QString StatisticInfo::getPreferredLanguage() { return platform::DeviceInfo::current().preferredLanguage; }
int StatisticInfo::screenWidth() { return platform::DeviceInfo::current().screenWidth; }
int StatisticInfo::screenHeight() { return platform::DeviceInfo::current().screenHeight; }

// The value 3 stands for whatever is not Wi-Fi; it does not tell other connections apart.
QString StatisticInfo::networkType() { return MXCommonTools::isUseWifi() ? QStringLiteral("2") : QStringLiteral("3"); }

// The digest covers device id, version and salt joined without separators, so their order is part
// of the result. The version is the fixed text of appVersion, not the bundle's version.
QString StatisticInfo::encryptCode()
{
    return NSStringMD5::md5(udid() + appVersion() + ConfigProtocol::clientSignSalt());
}

// Reads the property list again on each call. A missing file or key gives a null string.
QString StatisticInfo::builtVersion()
{
    const QString path = platform::AppBundle::resourcePath(QStringLiteral("Info.plist"));
    if (path.isEmpty())
        return {};
    const QVariant info = platform::PropertyList::read(path);
    const QVariant version = info.toMap().value(QStringLiteral("CFBundleVersion"));
    return version.isValid() ? version.toString() : QString();
}

// Without a play statistics manager the count is 0, which a caller cannot tell from a run in which
// nothing was played.
qint32 StatisticInfo::playNum()
{
    const auto play = PlayStatisticMgr::current();
    return play ? play->playSongCount() : 0;
}

qint32 StatisticInfo::localPlayNum()
{
    const auto play = PlayStatisticMgr::current();
    return play ? play->localPlaySongCount() : 0;
}

qint32 StatisticInfo::completePlayNum()
{
    const auto play = PlayStatisticMgr::current();
    return play ? play->completePlaySongCount() : 0;
}

double StatisticInfo::playTotalTime()
{
    const auto play = PlayStatisticMgr::current();
    return play ? play->totalPlayTime() : 0;
}
