/*
 * Takes each push payload and either opens it at once or asks first, depending on whether the
 * application is active and was launched from a push. Both routes end in handlePushInfo, which
 * clears open pages and then picks a web page or a song list. The handler itself is made on first
 * use, while the launch flag and the installed callbacks are globals of the file, so they can be
 * set before it exists.
 */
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

// An installed source takes precedence over Qt's own application state.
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

// The installed callbacks stay in place; only the instance and the launch flag go.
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
    // An empty optional ends the launch phase: later payloads are asked about again while the
    // application is active.
    if (!payload) {
        g_isLaunchingFromPush = false;
        return;
    }
    m_pushInfo = *payload;
    if (applicationIsActive() && !g_isLaunchingFromPush) {
        ask(m_pushInfo);
        return;
    }
    handlePushInfo(m_pushInfo);
}

void HDPushNotificationHandler::ask(const QVariantMap& payload)
{
    const PushPayload p = PushPayload::fromDictionary(payload);
    auto* alert = new ui::AlertView(QStringLiteral("Mubix音乐"), p.alert, this, QStringLiteral("关闭"),
                                    {QStringLiteral("显示")});
    if (!alert->show()) {
        qCWarning(lcShareScreens) << "push message: no window for the question";
        delete alert;
        return;
    }
    // The payload is kept beside its alert because m_pushInfo may hold a newer message by the time
    // the user answers.
    m_questions.append({alert, payload});
}

// Each question opens the message it asked about, though later messages replaced pushInfo.
void HDPushNotificationHandler::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index)
{
    // Entries whose alert was destroyed without an answer have a null pointer by now and are
    // dropped here.
    m_questions.removeIf([](const Question& q) { return !q.alert; });
    const auto asked = std::find_if(m_questions.begin(), m_questions.end(),
                                    [alert](const Question& q) { return q.alert == alert; });
    if (asked == m_questions.end()) {
        qCWarning(lcShareScreens) << "push message: an answer to no question of the handler";
        return;
    }
    // Copied before the erase, which destroys the entry that asked points to.
    const QVariantMap payload = asked->payload;
    m_questions.erase(asked);
    if (index != alert->cancelButtonIndex() && index == alert->firstOtherButtonIndex())
        handlePushInfo(payload);
}

void HDPushNotificationHandler::handlePushInfo(const QVariantMap& payload)
{
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("push_view_need_skip"));
    // Must come before the open below, or the new page would be closed with the old ones. A
    // payload without a custom part still closes them.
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
    // The library is revealed first, so the list opens on top of it.
    if (g_revealLibrary)
        g_revealLibrary();
    if (g_openSongList)
        g_openSongList(m_pushTitle, p.listId, p.type);
    else
        qCWarning(lcShareScreens) << "push message: no song list page installed";
}
