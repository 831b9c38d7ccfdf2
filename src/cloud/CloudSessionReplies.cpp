/*
 * Passes a request's data or error to the controller together with the stored session number;
 * lock() keeps the controller alive during the call and yields null once it is gone, which drops
 * the reply.
 */
#include "cloud/CloudSessionReplies.h"

#include "cloud/CloudMusicMenguData.h"

CloudSessionReplies::CloudSessionReplies(std::weak_ptr<CloudMusicMenguData> controller, quint64 session)
    : m_controller(std::move(controller))
    , m_session(session)
{
}

void CloudSessionReplies::didReceiveData(const QByteArray& data, const QString& message)
{
    if (auto controller = m_controller.lock())
        controller->sessionReply(m_session, data, message);
}

void CloudSessionReplies::netError(const QString& error, const QString& message)
{
    if (auto controller = m_controller.lock())
        controller->sessionError(m_session, error, message);
}
