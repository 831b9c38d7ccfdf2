/*
 * Sends the device's push token as a form post through a queue of its own. sendTokenToServer()
 * builds the job, and addSendThread() tags it, makes this object its delegate and queues it. The
 * sender has to be owned by a shared_ptr, as tokenSender() provides, because shared_from_this()
 * throws otherwise.
 */
#include "share/HDTokenSender.h"

#include "foundation/StatisticInfo.h"
#include "platform/SharedInstance.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/httpthread.h"
#include "share/ShareHosts.h"
#include "share/ShareLog.h"

namespace {
using Instance = platform::SharedInstance<HDTokenSender, HDTokenSender>;
} // namespace

std::shared_ptr<HDTokenSender> HDTokenSender::tokenSender() { return Instance::get(); }

void HDTokenSender::resetInstance() { Instance::set(nullptr); }

HDTokenSender::HDTokenSender()
    : m_threadQueue(std::make_unique<OperationQueue>())
{
}

HDTokenSender::~HDTokenSender() = default;

QString HDTokenSender::reportBody(const QString& token)
{
    // The last two values go in with one arg() call, so a "%5" inside the device id is not taken
    // for the token's place. The channel always reads chl=1024.
    return QStringLiteral("plat=%1&version=%2&chl=%3&udid=%4&token=%5")
        .arg(StatisticInfo::urlplat().toInt())
        .arg(StatisticInfo::appVersion())
        .arg(kChannel)
        .arg(StatisticInfo::udid(), token);
}

void HDTokenSender::sendTokenToServer(const QString& token)
{
    // An offline device keeps no token: the next start reports again.
    if (!ServiceEnvironment::instance()->isNetConnected()) {
        qCInfo(lcShare) << "push token not reported: not connected";
        return;
    }
    auto job = httpthread::initWithRequestPostContent(ShareHosts::pushService() + QStringLiteral("/apns/addToken"),
                                                      reportBody(token));
    job->setUserAgent(QStringLiteral("ipadToken"));
    addSendThread(job, QStringLiteral("sendToken"));
}

void HDTokenSender::addSendThread(const std::shared_ptr<httpthread>& job, const QString& userFlag)
{
    if (!job)
        return;
    job->setMessgage(userFlag);
    // The job shares ownership of the sender, so the delegate is still alive when the answer
    // comes.
    job->setHttpdelegate(shared_from_this());
    m_threadQueue->addOperation(job);
}

// Runs on a worker thread, because the jobs made here do not ask for callbacks on the main thread.
void HDTokenSender::netError(const QString& error, const QString&)
{
    qCWarning(lcShare) << "push token report failed:" << error;
}
