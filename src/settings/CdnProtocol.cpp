#include "settings/CdnProtocol.h"

#include "foundation/JsonReply.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/StatisticInfo.h"
#include "platform/MainThread.h"
#include "settings/CDNXMLParser.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpRequest.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "settings/SettingsLog.h"
#include "settings/SplashProtocol.h"

#include <QJsonObject>

#include <memory>

namespace {

using CdnProtocolInstance = platform::SharedInstance<CdnProtocol, CdnProtocol>;

const QString kConfigPath = QStringLiteral("/new/app/i/config.php");

QString q(const QString& value) { return OAURLEncodingAdditions::utf8Encoding(value); }

// A configuration request: GET, no region check, tagged; null when it did not get a 200 reply.
// maxBytes bounds the reply (0: the client's own bound); tooLarge tells a reply refused for it.
QByteArray fetch(const QString& url, const QString& tag, qint64 maxBytes = 0, bool* tooLarge = nullptr)
{
    auto request = HttpRequest::create(url);
    request->setIsNeedCheckIP(false);
    request->SetMXUserAgent(tag);
    if (maxBytes > 0)
        request->setMaxResponseBytes(maxBytes);
    request->startSynchronous();
    // The client's name for a reply past the request's bound, announced or grown.
    if (tooLarge)
        *tooLarge = request->failed() && request->errorText() == QLatin1String("reply too large");
    if (request->failed() || request->responseStatusCode() != 200)
        return QByteArray();
    QByteArray body = request->responseData();
    if (body.isNull())
        body = QByteArray("");
    return body;
}

} // namespace

std::shared_ptr<CdnProtocol> CdnProtocol::cndprotocol() { return CdnProtocolInstance::get(); }

void CdnProtocol::reset() { CdnProtocolInstance::set(nullptr); }

void CdnProtocol::fetchAtStartup()
{
    OperationQueue::dispatchGlobal([self = CdnProtocolInstance::get()] {
        self->LoclCDNConfigVer();
        self->CDNConfigVer();
        self->CDNConfigPath();
    });
}

CdnTable CdnProtocol::table() const
{
    std::lock_guard lock(m_urlDictLock);
    return m_allUrlDict;
}

CdnTable CdnProtocol::allUrlDict() const { return onServiceHost(table()); }

void CdnProtocol::install(const CdnTable& table)
{
    std::lock_guard lock(m_urlDictLock);
    m_allUrlDict = table;
}

QString CdnProtocol::onServiceHost(const QString& address)
{
    if (!address.startsWith(QLatin1Char('/')) || address.startsWith(QLatin1String("//")))
        return address;
    return ServiceHost::url(address);
}

// The application's own document names its services by path, so that it serves whichever host
// the service runs on: its addresses are made whole as they are read.
CdnTable CdnProtocol::onServiceHost(CdnTable table)
{
    for (CdnInfo& entry : table) {
        entry.var = onServiceHost(entry.var);
        for (const QLatin1String attribute : {QLatin1String("cdn"), QLatin1String("src"), QLatin1String("backup")}) {
            const auto it = entry.cdnDict.find(attribute);
            if (it != entry.cdnDict.end())
                *it = onServiceHost(*it);
        }
    }
    return table;
}

bool CdnProtocol::isValid(const CdnTable& table)
{
    const auto status = table.constFind(QStringLiteral("status"));
    return status != table.cend() && status->var == QLatin1String("1");
}

const CdnInfo* CdnProtocol::validEntry(const CdnTable& table, const QString& key) const
{
    if (!isValid(table))
        return nullptr;
    const auto it = table.constFind(key);
    return it == table.cend() ? nullptr : &*it;
}

// The cached file is read and parsed by one thread, once for the instance: the threads that ask
// meanwhile (start-up, the download manager, the monitors, the main thread's prompts) wait for
// that one parse and share its table, and a file that gave none is not parsed again by every
// later question. A file that declares a document type of its own, or whose markup passes what a
// reader may spend on it (PlainXml), is set aside as an oversized one is, and the application's
// own copy read in its place.
bool CdnProtocol::loadCachedFile()
{
    std::lock_guard load(m_loadLock);
    if (!table().isEmpty())
        return true;
    if (m_cachedFileRead)
        return false;
    m_cachedFileRead = true;
    std::optional<CDNXMLParser> parser;
    const QByteArray data = ConfigProtocol::readCDNConfig(kMaxDocumentBytes, [&](const QByteArray& bytes) {
        bool refused = false;
        parser = CDNXMLParser::initWithData(bytes, &refused);
        return refused ? QStringLiteral("it declares a document type of its own or passes a reader's bound")
                       : QString();
    });
    if (data.isEmpty() || !parser || parser->allUrlDict().isEmpty())
        return false;
    install(parser->allUrlDict());
    m_LoclCDNConfigVer = getValueForKey(QStringLiteral("configversion")).toInt();
    return true;
}

// A table in memory is not read again: the application's own copy is at version 0, so that any
// version the service announces replaces it.
int CdnProtocol::LoclCDNConfigVer()
{
    if (m_LoclCDNConfigVer != 0 || !table().isEmpty())
        return m_LoclCDNConfigVer;
    loadCachedFile();
    return m_LoclCDNConfigVer;
}

QString CdnProtocol::versionUrl()
{
    return ServiceHost::url(kConfigPath)
        + QStringLiteral("?cmd=600&plat=%1&oem=%2").arg(q(StatisticInfo::urlplat()), q(QStringLiteral("mubix")));
}

QString CdnProtocol::documentUrl(int announced)
{
    return ServiceHost::url(kConfigPath)
        + QStringLiteral("?cmd=601&plat=%1&oem=%2&clientver=%3&channel=%4&version=%5")
              .arg(q(StatisticInfo::urlplat()), q(QStringLiteral("mubix")), QString::number(announced),
                   q(StatisticInfo::channelFlag()), q(StatisticInfo::appVersion()));
}

int CdnProtocol::CDNConfigVer()
{
    if (m_CDNConfigVer != 0)
        return m_CDNConfigVer;
    if (platform::isMainThread())
        return 0; // the question would block the main thread
    const QByteArray reply = fetch(versionUrl(), QStringLiteral("Config"), JsonReply::kSmall.bytes);
    const QJsonObject object =
        JsonReply::readObject(reply, JsonReply::kSmall, "configuration version reply").value_or(QJsonObject());
    int version = 0;
    if (object.value(QStringLiteral("status")).toVariant().toInt() == 1)
        version = object.value(QStringLiteral("configver")).toVariant().toInt();
    m_CDNConfigVer = version;
    return version;
}

QByteArray CdnProtocol::requestDocument(int announced, const QString& tag, bool* tooLarge)
{
    return fetch(documentUrl(announced), tag, kMaxDocumentBytes, tooLarge);
}

// Downloads the announced document; false when it could not be fetched or is not well-formed.
// The splash check that a new document asks for runs after the download lock is released, as it
// waits for the splash service and an image.
bool CdnProtocol::downloadDocument()
{
    std::optional<int> splashId;
    const bool ok = installNewerDocument(&splashId);
    if (splashId)
        SplashProtocol::splashCheck(*splashId);
    return ok;
}

// A document larger than kMaxDocumentBytes, one that declares a document type of its own or whose
// markup passes what a reader may spend on it, or a well-formed one without status "1", is
// refused, and the announced version is lowered to the one held so that it is not fetched again
// and again.
bool CdnProtocol::installNewerDocument(std::optional<int>* splashId)
{
    std::lock_guard download(m_downloadLock);
    const int announced = m_CDNConfigVer;
    if (LoclCDNConfigVer() >= announced)
        return true; // another thread installed it meanwhile
    bool tooLarge = false;
    const QByteArray data = requestDocument(announced, QStringLiteral("Configure"), &tooLarge);
    if (tooLarge) {
        qCWarning(lcSettings, "server configuration %d refused: larger than %lld bytes", announced,
                  qlonglong(kMaxDocumentBytes));
        m_CDNConfigVer = int(m_LoclCDNConfigVer);
        return true;
    }
    if (data.isNull())
        return false;
    bool refused = false;
    const auto parser = CDNXMLParser::initWithData(data, &refused);
    if (refused) {
        qCWarning(lcSettings,
                  "server configuration %d refused: it declares a document type of its own or passes a reader's bound",
                  announced);
        m_CDNConfigVer = int(m_LoclCDNConfigVer);
        return true;
    }
    if (!parser)
        return false;
    if (!isValid(parser->allUrlDict())) {
        m_CDNConfigVer = int(m_LoclCDNConfigVer);
        return true;
    }
    install(parser->allUrlDict());
    const int version = getValueForKey(QStringLiteral("configversion")).toInt();
    m_CDNConfigVer = version;
    m_LoclCDNConfigVer = version;
    ConfigProtocol::writeCDNConfig(data);
    *splashId = getValueForKey(QStringLiteral("splashid")).toInt();
    return true;
}

bool CdnProtocol::CDNConfigPath()
{
    const int announced = m_CDNConfigVer;
    const int local = LoclCDNConfigVer();
    if (local < announced && !platform::isMainThread()) {
        if (!downloadDocument())
            return false;
    }
    if (!table().isEmpty())
        return true;
    return loadCachedFile();
}

QString CdnProtocol::getValueForKey(const QString& key) const
{
    const CdnTable t = table();
    const CdnInfo* entry = validEntry(t, key);
    return entry ? onServiceHost(entry->var) : QString();
}

QString CdnProtocol::getValueForKey(const QString& key, const QString& defaultValue)
{
    if (!CDNConfigPath())
        return defaultValue;
    const QString value = getValueForKey(key);
    return value.isNull() ? defaultValue : value;
}

QString CdnProtocol::getcdnUrlForKey(const QString& key) const
{
    const CdnTable t = table();
    const CdnInfo* entry = validEntry(t, key);
    return entry ? onServiceHost(entry->cdnDict.value(QStringLiteral("cdn"))) : QString();
}

QString CdnProtocol::getsrcUrlForKey(const QString& key) const
{
    const CdnTable t = table();
    const CdnInfo* entry = validEntry(t, key);
    return entry ? onServiceHost(entry->cdnDict.value(QStringLiteral("src"))) : QString();
}

int CdnProtocol::TimeOutDate() const
{
    const CdnTable t = table();
    const CdnInfo* entry = validEntry(t, QString::fromLatin1(kTimeOutElement));
    if (!entry)
        return kDefaultTimeOutSeconds;
    const QString name = ServiceEnvironment::instance()->isUseWifi() ? QStringLiteral("wificonntimeout")
                                                                     : QStringLiteral("g2conntimeout");
    bool ok = false;
    const int ms = entry->cdnDict.value(name).toInt(&ok);
    // A missing or unreadable value, or one under a second, would make every request fail.
    if (!ok || ms < 1000)
        return kDefaultTimeOutSeconds;
    return ms / 1000;
}
