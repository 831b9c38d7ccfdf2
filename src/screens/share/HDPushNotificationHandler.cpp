#include "screens/share/HDPushNotificationHandler.h"

#include "platform/NotificationCenter.h"
#include "screens/share/ActivityPages.h"
#include "screens/share/ShareScreensLog.h"
#include "ui/AlertView.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

HDPushNotificationHandler* g_handler = nullptr;
bool g_isLaunchingFromPush = false;
std::function<void()> g_revealLibrary;
HDPushNotificationHandler::SongListOpener g_openSongList;
std::function<bool()> g_isActive;

bool applicationIsActive()
{
    if (g_isActive)
        return g_isActive();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace

HDPushNotificationHandler* HDPushNotificationHandler::pushHandler()
{
    if (!g_handler)
        g_handler = new HDPushNotificationHandler;
    return g_handler;
}

void HDPushNotificationHandler::resetInstance()
{
    delete g_handler;
    g_handler = nullptr;
    g_isLaunchingFromPush = false;
}

void HDPushNotificationHandler::setLibraryRevealer(std::function<void()> reveal) { g_revealLibrary = std::move(reveal); }

void HDPushNotificationHandler::setSongListOpener(SongListOpener opener) { g_openSongList = std::move(opener); }

void HDPushNotificationHandler::setActiveSource(std::function<bool()> isActive) { g_isActive = std::move(isActive); }

void HDPushNotificationHandler::setLaunchingFromPush(bool launching) { g_isLaunchingFromPush = launching; }

bool HDPushNotificationHandler::isLaunchingFromPush() { return g_isLaunchingFromPush; }

void HDPushNotificationHandler::handlePush(const std::optional<QVariantMap>& payload)
{
    if (!payload) {
        g_isLaunchingFromPush = false;
        return;
    }
    m_pushInfo = *payload;
    if (applicationIsActive() && !g_isLaunchingFromPush) {
        // A sender that gave up waiting for a busy window sends the same message again; both
        // deliveries arrive. Its question is open already, and answers for the same payload.
        if (isAsking(m_pushInfo)) {
            qCInfo(lcShareScreens) << "push message delivered again while its question is open";
            return;
        }
        ask(PushPayload::fromDictionary(m_pushInfo));
        return;
    }
    handlePushInfo(m_pushInfo);
}

void HDPushNotificationHandler::ask(const PushPayload& p)
{
    auto* alert = new ui::AlertView(QStringLiteral("Mubix音乐"), p.alert, this, QStringLiteral("关闭"),
                                    {QStringLiteral("显示")});
    if (!alert->show()) {
        qCWarning(lcShareScreens) << "push message: no window for the question";
        delete alert;
        return;
    }
    m_questions.append({alert, m_pushInfo});
}

bool HDPushNotificationHandler::isAsking(const QVariantMap& payload)
{
    m_questions.removeIf([](const Question& q) { return !q.alert || !q.alert->isShown(); });
    return std::any_of(m_questions.cbegin(), m_questions.cend(),
                       [&](const Question& q) { return q.payload == payload; });
}

void HDPushNotificationHandler::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index)
{
    if (index != alert->cancelButtonIndex() && index == alert->firstOtherButtonIndex())
        handlePushInfo(m_pushInfo);
}

void HDPushNotificationHandler::handlePushInfo(const QVariantMap& payload)
{
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("push_view_need_skip"));
    ActivityPages::closeAll();
    const PushPayload p = PushPayload::fromDictionary(payload);
    if (!p.hasCustomPart)
        return;
    if (p.opensPage()) {
        // Only web pages open; any other address is dropped by the opener.
        if (auto page = ActivityPages::open(p.url, p.title, ActivityPages::kPushTag))
            m_activityView = page;
        return;
    }
    if (p.opensSongList())
        openSongList(p);
}

void HDPushNotificationHandler::openSongList(const PushPayload& p)
{
    m_pushTitle = p.listTitle();
    if (g_revealLibrary)
        g_revealLibrary();
    if (g_openSongList)
        g_openSongList(m_pushTitle, p.listId, p.type);
    else
        qCWarning(lcShareScreens) << "push message: no song list page installed";
}
