/*
 * Reports three life events of the installation, numbered 1 to 3 (install, active, alive).
 * setNeedSend() marks an event as due, and requestIntallTime() asks the service for the time. When
 * the answer arrives it is stored as the install time, and the events marked by then are sent with
 * it and unmarked. The answer is handled on the main thread, while requests go through the job
 * queue.
 */
#include "statistic/UserLifeStatistic.h"

#include "foundation/NSStringMD5.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/StatisticInfo.h"
#include "platform/MainThread.h"
#include "platform/Singleton.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/AppCommonInfo.h"
#include "statistic/StatisticConfig.h"
#include "statistic/StatisticJobQueue.h"

std::shared_ptr<UserLifeStatistic> UserLifeStatistic::userLifeStatistic()
{
    return platform::Singleton<UserLifeStatistic>::shared();
}

void UserLifeStatistic::resetInstance() { platform::Singleton<UserLifeStatistic>::reset(); }

UserLifeStatistic::UserLifeStatistic()
    : m_theadQueue(std::make_unique<StatisticJobQueue>(1))
{
}

UserLifeStatistic::~UserLifeStatistic() = default;

// Other action numbers are ignored here, and isNeedSend() answers false for them.
void UserLifeStatistic::setNeedSend(int action, bool need)
{
    if (action == 1)
        m_isNeedSendInstall = need;
    else if (action == 2)
        m_isNeedSendActive = need;
    else if (action == 3)
        m_isNeedSendAlive = need;
}

bool UserLifeStatistic::isNeedSend(int action) const
{
    if (action == 1)
        return m_isNeedSendInstall;
    if (action == 2)
        return m_isNeedSendActive;
    return action == 3 && m_isNeedSendAlive;
}

void UserLifeStatistic::setNoNeedSend(int action) { setNeedSend(action, false); }

void UserLifeStatistic::requestIntallTime()
{
    std::weak_ptr<UserLifeStatistic> weak = weak_from_this();
    m_theadQueue->add(StatisticJobQueue::job(StatisticConfig::url(QLatin1String(StatisticConfig::kServerTimePath))),
                      QStringLiteral("install_time_receive"), QStringLiteral("Statistics"),
                      [weak](const QByteArray& data, const QString&) {
                          // The object is looked up again on the main thread, because it may be
                          // gone by the time the posted call runs.
                          platform::performOnMain([weak, data] {
                              if (const auto self = weak.lock())
                                  self->onGotIntallTime(data);
                          });
                      });
    // Set once the request is queued, not when it is answered.
    m_isAlreadyRequestInstallTime = true;
}

void UserLifeStatistic::onGotIntallTime(const QByteArray& data)
{
    // Null data stores nothing and leaves the marks set, so the events stay due.
    if (data.isNull())
        return;
    // Stored before the loop, as sendUerLifeInfo() reads the install time back from the settings.
    ConfigProtocol::setInstallTime(QString::fromUtf8(data));
    for (int action = 1; action <= 3; ++action) {
        if (isNeedSend(action)) {
            sendUerLifeInfo(action);
            // Unmarked right after its send call, so a second answer does not send the event
            // again.
            setNoNeedSend(action);
        }
    }
}

QString UserLifeStatistic::reportUrl(int action, const QString& installTime)
{
    const QString mid = StatisticInfo::udid();
    const int chl = StatisticInfo::channelFlag().toInt();
    const int ver = StatisticInfo::appVersion().toInt();
    const int installType = AppCommonInfo::appCommonInfo()->isCoverInstall() ? 2 : 0;
    // The digest covers the prefix and the values joined without separators, in this order and
    // with mid not yet URL-encoded. Action 2, mid "abc", channel 5, version 810 and install type 0
    // give the prefix followed by "2abc58100". Channel and version are the same converted numbers
    // as in the query, so the two agree.
    const QString md5 = NSStringMD5::md5(StatisticConfig::userLifeSignPrefix() + QString::number(action) + mid
                                         + QString::number(chl) + QString::number(ver) + QString::number(installType));
    return StatisticConfig::url(QLatin1String(StatisticConfig::kLifecyclePath)) + QStringLiteral("?cmd=2&type=1&action=")
        + QString::number(action) + QStringLiteral("&mid=") + OAURLEncodingAdditions::utf8Encoding(mid)
        + QStringLiteral("&chl=") + QString::number(chl) + QStringLiteral("&ver=") + QString::number(ver)
        + QStringLiteral("&installtype=") + QString::number(installType) + QStringLiteral("&installtime=")
        + OAURLEncodingAdditions::utf8Encoding(installTime) + QStringLiteral("&md5=") + md5;
}

void UserLifeStatistic::sendUerLifeInfo(int action)
{
    // Offline, the report is not queued at all.
    if (ServiceEnvironment::instance()->isOffline())
        return;
    m_theadQueue->add(StatisticJobQueue::job(reportUrl(action, ConfigProtocol::installTime())),
                      QStringLiteral("user_life_info"), QStringLiteral("Statistics"));
}
