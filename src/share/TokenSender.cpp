/*
 * Reports the push token to the log service as a signed form post. The send checks the connection,
 * builds the body and hands a job to the queue step, which tags the job, makes this sender its
 * delegate and starts it through the sender's own queue. A failed post ends as a logged warning,
 * and nothing here tries it again.
 */
#include "share/TokenSender.h"

#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"
#include "platform/SharedInstance.h"
#include "settings/ConfigProtocol.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/httpthread.h"
#include "share/ShareLog.h"
#include "statistic/StatisticConfig.h"

namespace {
using OlderSender = platform::SharedInstance<TokenSender, TokenSender>;
} // namespace

std::shared_ptr<TokenSender> TokenSender::tokenSender() { return OlderSender::get(); }

void TokenSender::resetInstance() { OlderSender::set(nullptr); }

TokenSender::TokenSender()
    : m_threadQueue(std::make_unique<OperationQueue>())
{
}

TokenSender::~TokenSender() = default;

QString TokenSender::reportBody(const QString& token)
{
    const QString udid = StatisticInfo::udid();
    const QString salt = ConfigProtocol::secretText(QStringLiteral("tokenSenderSalt"), QStringLiteral("trunavise"));
    // One arg() call with four texts fills the places in a single pass, so a "%1" inside the token
    // is not taken for a place to fill.
    return QStringLiteral("cmd=106&udid=%1&token=%2&key=%3&chl=%4")
        .arg(udid, token, NSStringMD5::md5(udid + salt), StatisticInfo::channelFlag());
}

void TokenSender::sendTokenToServer(const QString& token)
{
    if (!ServiceEnvironment::instance()->isNetConnected()) {
        qCInfo(lcShare) << "push token not reported to the log service: not connected";
        return;
    }
    auto job = httpthread::initWithRequestPostContent(StatisticConfig::url(QLatin1String(kPath)), reportBody(token));
    addSendThread(job, QStringLiteral("sendToken"));
}

void TokenSender::addSendThread(const std::shared_ptr<httpthread>& job, const QString& userFlag)
{
    if (!job)
        return;
    job->setMessgage(userFlag);
    // shared_from_this() needs a sender already owned by a shared_ptr; on one built on the stack
    // it throws std::bad_weak_ptr.
    job->setHttpdelegate(shared_from_this());
    m_threadQueue->addOperation(job);
}

void TokenSender::netError(const QString& error, const QString&)
{
    qCWarning(lcShare) << "push token report to the log service failed:" << error;
}
