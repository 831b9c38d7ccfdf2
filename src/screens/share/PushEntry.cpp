/*
 * Connects the push receiver to the push handler and starts the token report. The receiver and the
 * touch test live in globals from start to stop.
 */
#include "screens/share/PushEntry.h"

#include "platform/AppThreads.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "screens/share/HDPushNotificationHandler.h"
#include "screens/share/ShareScreensLog.h"
#include "share/HDTokenSender.h"
#include "share/PushReceiver.h"
#include "share/PushToken.h"

#include <memory>

namespace {

std::unique_ptr<PushReceiver> g_receiver;
std::function<bool()> g_windowTakesTouches;

} // namespace

bool PushEntry::start(std::function<bool()> windowTakesTouches)
{
    g_windowTakesTouches = std::move(windowTakesTouches);
    // The report runs on its own and does not affect the result of start, which is the receiver's
    // alone.
    platform::AppThreads::start([] {
        const QString token = PushToken::deviceToken();
        platform::performOnMain([token] { HDTokenSender::tokenSender()->sendTokenToServer(token); });
    });
    g_receiver = std::make_unique<PushReceiver>(&PushEntry::didReceiveRemoteNotification);
    return g_receiver->start();
}

void PushEntry::stop()
{
    g_receiver.reset();
    g_windowTakesTouches = nullptr;
}

void PushEntry::didReceiveRemoteNotification(const QVariantMap& payload)
{
    // Without an installed test, payloads pass.
    if (g_windowTakesTouches && !g_windowTakesTouches()) {
        qCInfo(lcShareScreens) << "push message dropped: the window takes no touches";
        return;
    }
    // The handler goes first, so observers of the notification find pushInfo already set to this
    // payload.
    HDPushNotificationHandler::pushHandler()->handlePush(payload);
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("receive_push_notification"));
}
