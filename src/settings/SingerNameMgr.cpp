/*
 * Fetches the singer list and answers lookups from it, with two maps under one lock. A reply fills
 * m_singerNameFromServer, and a task on the main thread then copies that into m_singerNameDict,
 * the map lookups read. The version sent with a request is that of the last list that was saved.
 * While the map in use is empty, a lookup tries the saved file.
 */
#include "settings/SingerNameMgr.h"

#include "platform/Singleton.h"

#include "foundation/fileengine.h"
#include "platform/MainThread.h"
#include "platform/KeptFile.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "settings/httpthread.h"

#include <QFile>

namespace {

const QString kMessage = QStringLiteral("get_singerName");

// The saved list holds a name a line: a bound far past any catalogue's singers, so that what
// stands at its path is never read without end.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// One entry per line, lower-case name to name.
QMap<QString, QString> namesFromLines(const QList<QByteArray>& lines)
{
    QMap<QString, QString> names;
    for (const QByteArray& line : lines) {
        const QString name = QString::fromUtf8(line);
        // Names that differ only in case share a key and the later line wins: "ABBA" followed by
        // "Abba" leaves "abba" mapped to "Abba".
        names.insert(name.toLower(), name);
    }
    return names;
}

} // namespace

std::shared_ptr<SingerNameMgr> SingerNameMgr::singerNameMgr()
{
    // The first request starts here and not in the constructor, because requestSingers() calls
    // shared_from_this(), which needs a shared_ptr that already owns the object.
    return platform::Singleton<SingerNameMgr>::shared(
        [](const std::shared_ptr<SingerNameMgr>& created) { created->requestSingers(); });
}

void SingerNameMgr::reset() { platform::Singleton<SingerNameMgr>::reset(); }

SingerNameMgr::SingerNameMgr()
    : m_singerVersion(ConfigProtocol::getSingerVersion())
    , m_httpQueue(std::make_unique<OperationQueue>(1))
{
}

SingerNameMgr::~SingerNameMgr() = default;

void SingerNameMgr::requestSingers()
{
    if (!ServiceEnvironment::instance()->isNetConnected())
        return;
    const auto config = CdnProtocol::cndprotocol();
    QString base = config->CDNConfigPath() ? config->getValueForKey(QStringLiteral("singerlib")) : QString();
    if (base.isEmpty())
        base = ServiceHost::url(QStringLiteral("/new/app/i/singer.php"));
    const QString url = base + QStringLiteral("?cmd=107&libver=%1").arg(m_singerVersion.load());

    auto job = httpthread::initGzipWithRequest(url);
    job->setUserAgent(QStringLiteral("Artist"));
    job->setMessgage(kMessage);
    job->setHttpdelegate(shared_from_this());
    m_httpQueue->addOperation(job);
}

void SingerNameMgr::didReceiveData(const QByteArray& data, const QString& message)
{
    if (message != kMessage || data.startsWith("{\"status"))
        return;
    // The first line is the list's version, the names follow. A reply that lists nobody keeps
    // the list and version we have.
    const qsizetype lineEnd = data.indexOf('\n');
    // For "12\nAbba\nQueen" lineEnd is 2 and names is "Abba\nQueen". A reply without a line break
    // counts as one that lists nobody.
    const QByteArray names = lineEnd < 0 ? QByteArray() : data.mid(lineEnd + 1);
    if (names.isEmpty())
        return;
    {
        std::lock_guard lock(m_singersLock);
        m_singerNameFromServer = namesFromLines(names.split('\n'));
    }
    // The captured pointer keeps the object alive until the main thread has run the task.
    platform::performOnMain([self = shared_from_this()] { self->setSingerNames(); });

    // The version is only kept with its list: an unsaved list is asked for again next time.
    if (!fileengine::WriteFileForData(names, QStringLiteral("singers.txt")))
        return;
    const int version = data.left(lineEnd).trimmed().toInt();
    ConfigProtocol::setSingerVersion(version);
    m_singerVersion = version;
}

void SingerNameMgr::netError(const QString&, const QString&) {}

void SingerNameMgr::setSingerNames()
{
    std::lock_guard lock(m_singersLock);
    m_singerNameDict = m_singerNameFromServer;
}

void SingerNameMgr::setNamesDictFromConfPath()
{
    const QByteArray bytes = platform::KeptFile::readRegular(ConfigProtocol::GetSingerNameConfigPath(), kMaxFileBytes);
    // A null result leaves the names in use untouched.
    if (bytes.isNull())
        return;
    const QMap<QString, QString> names = namesFromLines(bytes.split('\n'));
    std::lock_guard lock(m_singersLock);
    m_singerNameDict = names;
}

QMap<QString, QString> SingerNameMgr::singerNames()
{
    {
        // The lock is released at the end of this block, since setNamesDictFromConfPath() takes
        // the same non-recursive mutex and would deadlock. The map is returned by value, so
        // callers read it without the lock.
        std::lock_guard lock(m_singersLock);
        if (!m_singerNameDict.isEmpty())
            return m_singerNameDict;
    }
    setNamesDictFromConfPath();
    std::lock_guard lock(m_singersLock);
    return m_singerNameDict;
}

bool SingerNameMgr::hasSinger(const QString& name) { return singerNames().contains(name.toLower()); }

bool SingerNameMgr::hasSingerByFileName(const QString& fileName)
{
    // The first separator counts: "Queen - Innuendo - Live" asks for "Queen". Without one the
    // whole string is looked up.
    const qsizetype dash = fileName.indexOf(QLatin1String(" - "));
    return hasSinger(dash < 0 ? fileName : fileName.left(dash));
}
