/*
 * Gathers counters and samples and carries reports to the network and their replies back. A report
 * goes from get or post through addSendThread to the job queue; the outcome comes back off the
 * main thread to didReceiveData, which acts by tag, or to netError. A self-renewing timer checks
 * whether the interface list is still wanted. Sample lists and interface list share one mutex, and
 * the online song data has another.
 */
#include "statistic/StatisticMgr.h"

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Singleton.h"
#include "settings/CdnProtocol.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/StatisticJobQueue.h"
#include "statistic/StatisticLog.h"
#include "statistic/StatisticSampling.h"
#include "statistic/XMLParser.h"

namespace {
constexpr qint64 kFirstCheckMs = 10000;
constexpr qint64 kCheckMs = 30000;
// Belongs to the process, not to the manager, so resetInstance leaves it as it is.
std::atomic<bool> g_loginSuccessSent{false};

// Entries equal to entry leave the list.
void removeAll(QList<QVariantList>& list, const QVariantList& entry) { list.removeAll(entry); }

// Takes no lock itself; callers hold the one that guards the list. With newest set it walks from
// the end: for three entries it looks at 2, 1, 0. An empty result means that no entry has the key.
QVariantList findKey(const QList<QVariantList>& list, const QString& key, bool newest)
{
    const qsizetype n = list.size();
    for (qsizetype k = 0; k < n; ++k) {
        const QVariantList& entry = list.at(newest ? n - 1 - k : k);
        // first() must not be called on an empty entry, so emptiness is tested before the key.
        if (!entry.isEmpty() && entry.first().toString() == key)
            return entry;
    }
    return {};
}
} // namespace

std::shared_ptr<StatisticMgr> StatisticMgr::statisticMgr()
{
    // The check starts after construction, because weak_from_this yields nothing inside the
    // constructor and the timer would then find no manager to call.
    return platform::Singleton<StatisticMgr>::shared(
        [](const std::shared_ptr<StatisticMgr>& mgr) { mgr->startNetworkCheck(); });
}

void StatisticMgr::resetInstance()
{
    // Marked before the release: someone else may still hold the old manager, and without the mark
    // its timer would go on renewing itself.
    if (const auto mgr = platform::Singleton<StatisticMgr>::current())
        mgr->m_stopped = true;
    platform::Singleton<StatisticMgr>::reset();
}

StatisticMgr::StatisticMgr()
    : m_threadQueue(std::make_unique<StatisticJobQueue>())
{
    configSamplingInfo();
}

StatisticMgr::~StatisticMgr() = default;

bool StatisticMgr::alreadySentLoginSuccess() { return g_loginSuccessSent; }
void StatisticMgr::setAlreadySentLoginSuccess(bool sent) { g_loginSuccessSent = sent; }

void StatisticMgr::configSamplingInfo()
{
    const QString id = StatisticInfo::udid();
    // An id shorter than 32 characters leaves the client out of the sample.
    if (id.size() < 32)
        return;
    // Picks 50 of the 1000 possible remainders, one in twenty. A group sum of 4321 leaves 321, and
    // 321 % 20 is 1, so that client is sampled; 4322 leaves 2 and is not.
    m_bIsSamplingClient = (StatisticSampling::groupSum(id) % 1000) % 20 == 1;
}

// The first tick comes after 10000 + 30000 ms, so 40 seconds after the start; later ones follow at
// 30 seconds.
void StatisticMgr::startNetworkCheck() { scheduleNetworkCheck(kFirstCheckMs + kCheckMs); }

void StatisticMgr::scheduleNetworkCheck(qint64 delayMs)
{
    // The timer holds the manager weakly, so a waiting tick does not keep it alive.
    std::weak_ptr<StatisticMgr> weak = weak_from_this();
    platform::Clock::shared()->schedule(delayMs, nullptr, [weak] {
        const auto self = weak.lock();
        if (!self || self->m_stopped)
            return;
        self->networkCheckTick();
        // A scheduled call fires once, so the tick books its successor; returning earlier ends the
        // chain.
        self->scheduleNetworkCheck(kCheckMs);
    });
}

void StatisticMgr::networkCheckTick()
{
    if (connected() && !m_bReady && !m_bAlreadySendInterfaceRequest)
        requestStatiInterfaces();
}

void StatisticMgr::requestStatiInterfaces() {}

// The stored list is replaced even by an empty one, but an empty one does not open the gate. The
// lock covers only the swap, as threshold and ready flag are atomic.
void StatisticMgr::tokenStatiInterface(const QByteArray& data)
{
    const XMLParser parser(data);
    const QMap<QString, QString> list = parser.urlDict();
    {
        std::lock_guard lock(m_listLock);
        m_statiInterfaces = list;
    }
    const auto threshold = list.constFind(QStringLiteral("netunhealth"));
    // Set before m_bReady, so code that sees the gate opened by this list also sees its threshold.
    // Without the key the former value stays.
    if (threshold != list.cend())
        m_webSlowThreshold = float(threshold->toDouble());
    if (!list.isEmpty())
        m_bReady = true;
}

QMap<QString, QString> StatisticMgr::statiInterfaces() const
{
    std::lock_guard lock(m_listLock);
    return m_statiInterfaces;
}

QString StatisticMgr::UrlWithKey(const QString& key) const { return CdnProtocol::cndprotocol()->getValueForKey(key); }

bool StatisticMgr::offlineGate() const { return ServiceEnvironment::instance()->isOffline(); }
bool StatisticMgr::connected() const { return ServiceEnvironment::instance()->isNetConnected(); }

void StatisticMgr::addSendThread(const std::shared_ptr<httpthread>& job, const QString& tag, const QString& userAgentTag)
{
    // The manager owns the queue and the queue its jobs, so a strong pointer in the handlers would
    // form a cycle while a job waits.
    std::weak_ptr<StatisticMgr> weak = weak_from_this();
    m_threadQueue->add(
        job, tag, userAgentTag,
        [weak](const QByteArray& data, const QString& message) {
            if (const auto self = weak.lock())
                self->didReceiveData(data, message);
        },
        [weak](const QString& error, const QString& message) {
            if (const auto self = weak.lock())
                self->netError(error, message);
        });
}

// True means queued, not delivered. A null body turns the job into a GET, which is how get uses
// this method.
bool StatisticMgr::post(const QString& url, const QString& body, const QString& tag, bool whenOffline,
                        const QString& userAgentTag)
{
    if (url.isEmpty()) {
        qCInfo(lcStatistic) << "report" << tag << "has no address";
        return false;
    }
    auto job = StatisticJobQueue::job(url, body);
    job->setM_isSendWhenOffline(whenOffline);
    addSendThread(job, tag, userAgentTag);
    return true;
}

bool StatisticMgr::get(const QString& url, const QString& tag, bool whenOffline)
{
    return post(url, QString(), tag, whenOffline);
}

void StatisticMgr::didReceiveData(const QByteArray& data, const QString& message)
{
    // Without a body or a tag there is nothing to act on; replies with tags not named below are
    // dropped too.
    if (data.isEmpty() || message.isEmpty())
        return;
    if (message == QLatin1String("INTERFACE_REQUEST")) {
        // The list is stored first, so that it is in place when the waiting reports are sent.
        tokenStatiInterface(data);
        sendStatiWhenGotInterface();
    } else if (message == QLatin1String("install")) {
        // Case does not matter but the length does: "OK" counts as success, "ok" with a line end
        // does not.
        if (QString::fromUtf8(data).compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0) {
            std::weak_ptr<StatisticMgr> weak = weak_from_this();
            // Replies arrive off the main thread, so the step moves there and checks again that
            // the manager still exists.
            platform::performOnMain([weak] {
                if (const auto self = weak.lock())
                    self->setInstallStatisticOnMainThread();
            });
        }
    }
}

// Clears the request flag whichever report failed, so that the next tick may call
// requestStatiInterfaces again.
void StatisticMgr::netError(const QString&, const QString&) { m_bAlreadySendInterfaceRequest = false; }

// --- Counters and samples ---------------------------------------------------------------------

void StatisticMgr::addSearchTotal(int n)
{
    // Three separate totals grow together, because each has its own setter and can be reset
    // without the others.
    m_searchTotalForFit += n;
    m_searchTotalForEffectSearch += n;
    m_searchTotalForEffectSearchPlay += n;
}

void StatisticMgr::addPortraitTotal(int n)
{
    m_portraitRequestCount += n;
    m_portraitContentRequestCount += n;
}

void StatisticMgr::addOnlinePlaySong(const QString& url)
{
    std::lock_guard lock(m_onlineSongLock);
    // A URL counts once while it is listed. Adding it twice gives 1; after a buffering stop has
    // removed it, adding it again gives 2.
    if (m_onlinePlaySongs.contains(url))
        return;
    m_onlinePlaySongs.append(url);
    ++m_onlinePlaySongCount;
}

void StatisticMgr::onlineSongStopForBuffering(const QString& url)
{
    std::lock_guard lock(m_onlineSongLock);
    // Only a listed URL counts as a pause, and it leaves the list with it, so repeated stops of
    // one playback count once.
    if (m_onlinePlaySongs.removeAll(url) > 0)
        ++m_onlinePlaySongPauseForBufferCount;
}

int StatisticMgr::onlinePlaySongCount() const
{
    std::lock_guard lock(m_onlineSongLock);
    return m_onlinePlaySongCount;
}

int StatisticMgr::onlinePlaySongPauseForBufferCount() const
{
    std::lock_guard lock(m_onlineSongLock);
    return m_onlinePlaySongPauseForBufferCount;
}

void StatisticMgr::addFirstBufferingCostInfo(const QVariantList& entry)
{
    std::lock_guard lock(m_listLock);
    m_firstBufferingCost.append(entry);
}

QVariantList StatisticMgr::firstBufferingCostInfo(const QString& key) const
{
    std::lock_guard lock(m_listLock);
    return findKey(m_firstBufferingCost, key, true);
}

void StatisticMgr::removeFirstBufferingCostInfo(const QVariantList& entry)
{
    std::lock_guard lock(m_listLock);
    removeAll(m_firstBufferingCost, entry);
}

void StatisticMgr::clearFirstBufferingCostInfo()
{
    std::lock_guard lock(m_listLock);
    m_firstBufferingCost.clear();
}

void StatisticMgr::addLyricCasheCostInfo(const QVariantList& entry)
{
    std::lock_guard lock(m_listLock);
    m_lyricCasheCost.append(entry);
}

QVariantList StatisticMgr::lyricCasheCostInfo(const QString& key) const
{
    std::lock_guard lock(m_listLock);
    return findKey(m_lyricCasheCost, key, false);
}

void StatisticMgr::removeLyricCasheCostInfo(const QVariantList& entry)
{
    std::lock_guard lock(m_listLock);
    removeAll(m_lyricCasheCost, entry);
}

void StatisticMgr::clearLyricCasheCostInfo()
{
    std::lock_guard lock(m_listLock);
    m_lyricCasheCost.clear();
}

void StatisticMgr::addDownloadSpeedInfo(const QVariantList& entry)
{
    if (entry.isEmpty())
        return;
    std::lock_guard lock(m_listLock);
    // Search and append share one lock, so two threads cannot both add the same key.
    if (findKey(m_downloadSpeedInfo, entry.first().toString(), false).isEmpty())
        m_downloadSpeedInfo.append(entry);
}

QVariantList StatisticMgr::downloadSpeedInfo(const QString& key) const
{
    std::lock_guard lock(m_listLock);
    return findKey(m_downloadSpeedInfo, key, false);
}

void StatisticMgr::removeDownloadSpeedInfo(const QVariantList& entry)
{
    std::lock_guard lock(m_listLock);
    removeAll(m_downloadSpeedInfo, entry);
}

void StatisticMgr::clearDownloadSpeedInfo()
{
    std::lock_guard lock(m_listLock);
    m_downloadSpeedInfo.clear();
}
