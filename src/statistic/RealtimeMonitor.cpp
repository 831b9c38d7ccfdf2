/*
 * Decides which quality events this client reports and sends them as signed URLs. The constructor
 * reads the percentages and addresses, draws one decision for each group and derives the machine
 * id; these stay fixed for the life of the object. sendMonitor() then passes an event through the
 * region, sampling, offline and address checks, and hands the result of eventUrl() to the job
 * queue. Only the two every-fifth counters change later, which is why they have a lock.
 */
#include "statistic/RealtimeMonitor.h"

#include "foundation/MXCommonTools.h"
#include "foundation/NSStringMD5.h"
#include "platform/Singleton.h"
#include "settings/CdnProtocol.h"
#include "settings/MXConfigure.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/StatisticConfig.h"
#include "statistic/StatisticJobQueue.h"
#include "statistic/StatisticSampling.h"

#include <QMutex>

namespace {

constexpr int kOs = 101;
QMutex g_failureSourceMutex;
std::function<RealtimeMonitor::DownloadFailure()> g_failureSource;

// The configured percentage of a group: a value above 0 replaces the default, and one above 100
// falls back to it.
int percentFrom(const CdnProtocol& config, const QString& key, int fallback)
{
    // Missing or non-numeric text reads as 0 and gives the fallback. With a fallback of 10, a
    // value of 5 stays 5 and 150 becomes 10.
    const int value = config.getValueForKey(key).toInt();
    if (value <= 0)
        return fallback;
    return value > 100 ? fallback : value;
}

} // namespace

std::shared_ptr<RealtimeMonitor> RealtimeMonitor::realtimeMonitor() { return platform::Singleton<RealtimeMonitor>::shared(); }

void RealtimeMonitor::resetInstance() { platform::Singleton<RealtimeMonitor>::reset(); }

void RealtimeMonitor::report(qint32 type, qint32 state, qint32 parameter)
{
    if (const auto monitor = platform::Singleton<RealtimeMonitor>::current()) {
        monitor->sendMonitor(type, state, parameter);
        return;
    }
    // The first event makes the monitor. Making it may wait for the server configuration, so it
    // happens on a worker, never on the reporting thread (a stream or the main thread).
    OperationQueue::dispatchGlobal(
        [type, state, parameter] { realtimeMonitor()->sendMonitor(type, state, parameter); });
}

void RealtimeMonitor::reportWhenConnected(qint32 type, qint32 state, qint32 parameter)
{
    // The connection is checked at the time of the call, not when the event is sent.
    if (ServiceEnvironment::instance()->isNetConnected())
        report(type, state, parameter);
}

void RealtimeMonitor::setDownloadFailureSource(std::function<DownloadFailure()> source)
{
    QMutexLocker lock(&g_failureSourceMutex);
    g_failureSource = std::move(source);
}

RealtimeMonitor::RealtimeMonitor()
    : m_threadQueue(std::make_unique<StatisticJobQueue>())
{
    // Must come before the draws, which use the percentages it sets.
    setSampleValue();
    m_isSamplingClient10 = drawDecision(m_sampleValueForOther);
    m_isSamplingClient1 = drawDecision(m_sampleValueForPlay);
    m_isSamplingClientMv = drawDecision(m_sampleValueForMV);
    // The machine id is the decimal text of the low 64 bits of the device id's MD5.
    m_machineID = QString::number(md5_32Hex_to_int(NSStringMD5::md5(m_statiInfo.udidValue())));
}

// Defined here because the header only forward-declares StatisticJobQueue, and the unique_ptr
// needs the complete type to delete it.
RealtimeMonitor::~RealtimeMonitor() = default;

void RealtimeMonitor::setSampleValue()
{
    const auto config = CdnProtocol::cndprotocol();
    // Without a configuration the default percentages stay and both addresses remain empty, which
    // makes sendMonitor() drop its events.
    if (!config->CDNConfigPath())
        return;
    m_sampleValueForPlay = percentFrom(*config, QStringLiteral("realtimeplaysamplev2"), 1);
    m_sampleValueForOther = percentFrom(*config, QStringLiteral("realtimeothersamplev2"), 10);
    m_sampleValueForMV = percentFrom(*config, QStringLiteral("realtimemv"), 1);
    m_statisticURL = config->getValueForKey(QStringLiteral("realtimeurl"));
    if (m_statisticURL.isEmpty())
        m_statisticURL = StatisticConfig::url(QLatin1String(StatisticConfig::kMonitorPath));
    m_registerStatisticURL = config->getValueForKey(QStringLiteral("registermonitor"));
    if (m_registerStatisticURL.isEmpty())
        m_registerStatisticURL = StatisticConfig::url(QLatin1String(StatisticConfig::kRegisterMonitorPath));
}

bool RealtimeMonitor::drawDecision(int percent)
{
    // Answered before the division: a step of 1 leaves a remainder of 0, which never equals 1.
    if (percent == 100)
        return true;
    const QString id = StatisticInfo::udid();
    // Also keeps a percentage of 0 away from the division below.
    if (id.size() < 32 || percent <= 0)
        return false;
    const quint64 sum = StatisticSampling::groupSum(StatisticSampling::randomRotation(id));
    const quint64 step = quint64(100 / percent);
    // For 10 percent the step is 10: a sum of 4321 gives 321, whose remainder is 1, so the client
    // reports; 4322 leaves 2 and it does not.
    return (sum % 1000) % step == 1;
}

// Adds the digits from the last to the first: "1f" gives 15 + 16 = 31. After 16 digits the power
// has wrapped to 0, so earlier digits add nothing. A character that is not hexadecimal counts as 0
// but still takes up a place.
quint64 RealtimeMonitor::md5_32Hex_to_int(const QString& digest)
{
    quint64 value = 0;
    quint64 power = 1;
    for (qsizetype k = digest.size() - 1; k >= 0; --k) {
        const char16_t c = digest.at(k).unicode();
        int digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        value += quint64(digit) * power;
        power *= 16;
    }
    return value;
}

bool RealtimeMonitor::sampled(qint32 type)
{
    // Types 14 and 20 always pass, and a type not named here follows the decision of the "other"
    // group.
    bool decision = m_isSamplingClient10;
    if (type == 14 || type == 20)
        decision = true;
    else if (type == 16 || type == 22)
        decision = m_isSamplingClient1;
    else if (type == 41 || type == 42 || type == 44 || type == 48 || type == 49)
        decision = m_isSamplingClientMv;
    if (!decision)
        return false;
    if (type != 19 && type != 21)
        return true;
    std::lock_guard lock(m_fifthLock);
    int& counter = type == 19 ? m_lyricDownMonitorTimes : m_imageDownMonitorTimes;
    // The 1st, 6th and 11th events of a type go out and the four between them do not. Taking the
    // remainder first keeps the counter from growing past 5. Events of clients outside the sample
    // never reach this point and are not counted.
    counter %= 5;
    const bool goes = counter == 0;
    ++counter;
    return goes;
}

QString RealtimeMonitor::eventUrl(qint32 type, qint32 state, qint32 parameter) const
{
    const int ver = StatisticInfo::appVersion().toInt();
    // The user id kept in the settings, whoever the account layer says is logged in now.
    const int uid = MXCommonTools::userID();
    const QString net = m_statiInfo.networkTypeValue();
    // The signature covers the key and then these values in exactly this order; they must be the
    // same values that go into the query. The failure fields added below are not signed.
    const QString md5 = NSStringMD5::md5(StatisticConfig::monitorSignKey() + QString::number(type)
                                         + QString::number(state) + QString::number(parameter)
                                         + QString::number(kOs) + net + QString::number(ver) + QString::number(uid)
                                         + m_machineID);
    // One arg() call fills all nine places in a single pass, so a "%" inside a value is not taken
    // for a place.
    QString url = m_statisticURL
        + QStringLiteral("?ver=%1&md5=%2&state=%3&imei=%4&uid=%5&type=%6&net=%7&os=%8&para=%9")
              .arg(QString::number(ver), md5, QString::number(state), m_machineID, QString::number(uid),
                   QString::number(type), net, QString::number(kOs), QString::number(parameter));
    if (type == 18 && state == 0) {
        DownloadFailure failure;
        {
            QMutexLocker lock(&g_failureSourceMutex);
            // The source runs under the lock, so it must not call setDownloadFailureSource(),
            // which would deadlock.
            if (g_failureSource)
                failure = g_failureSource();
        }
        url += QStringLiteral("&Fs=%1&SerIp=%2").arg(failure.code).arg(failure.serverIp);
    }
    return url;
}

void RealtimeMonitor::sendMonitor(qint32 type, qint32 state, qint32 parameter)
{
    if (MXConfigure::ShareConfigure()->chinaUserFlag() != 1)
        return;
    // Sampling comes before the offline check, so an event dropped offline still moves the
    // every-fifth counter.
    if (!sampled(type))
        return;
    if (ServiceEnvironment::instance()->isOffline())
        return;
    if (m_statisticURL.isEmpty())
        return; // no configuration when the monitor was made: no address for this process
    m_threadQueue->add(StatisticJobQueue::job(eventUrl(type, state, parameter)), QStringLiteral("sendMonitor"),
                       QStringLiteral("Statistics"));
}
