/*
 * Keeps the permission for traffic off Wi-Fi together with two counters, and announces changes to
 * both by notification. A mode change arrives as "offline_mode_changed" and passes through
 * onModeChanged(), which updates the field, may run the hooks, stores the setting and posts
 * "on_offline_mode_changed". The hooks and the action counter live outside the instance, so they
 * outlast resetInstance(). Neither mutex is held while a hook runs or a notification is posted.
 */
#include "settings/OfflineMgr.h"

#include "foundation/MXCommonTools.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "settings/ConfigProtocol.h"
#include "settings/NetworkMgr.h"

namespace {

std::mutex g_hooksMutex;
OfflineMgr::Hooks g_hooks;
std::function<void(int)> g_actionCounter;

// Returns a copy, so the hooks run unlocked and one may call setHooks() without deadlock.
OfflineMgr::Hooks hooks()
{
    std::lock_guard lock(g_hooksMutex);
    return g_hooks;
}

void countAction(int type)
{
    std::function<void(int)> counter;
    {
        std::lock_guard lock(g_hooksMutex);
        counter = g_actionCounter;
    }
    if (counter)
        counter(type);
}

const QString kFlowPlayChanged = QStringLiteral("flow_play_changed");

} // namespace

std::shared_ptr<OfflineMgr> OfflineMgr::shareOfflineMgr() { return platform::Singleton<OfflineMgr>::shared(); }

void OfflineMgr::resetInstance() { platform::Singleton<OfflineMgr>::reset(); }

void OfflineMgr::setHooks(Hooks newHooks)
{
    std::lock_guard lock(g_hooksMutex);
    g_hooks = std::move(newHooks);
}

void OfflineMgr::setActionCounter(std::function<void(int type)> counter)
{
    std::lock_guard lock(g_hooksMutex);
    g_actionCounter = std::move(counter);
}

OfflineMgr::OfflineMgr()
    : m_allowed(!ConfigProtocol::isOffline())
{
    // The lambda holds a bare this, so the destructor must remove the observer. A notification
    // without "object" reads as false: traffic forbidden.
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("offline_mode_changed"), this, [this](const QString&, const QVariantMap& info) {
            onModeChanged(info.value(QStringLiteral("object")).toBool());
        });
}

OfflineMgr::~OfflineMgr() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

bool OfflineMgr::isOffline() const
{
    if (MXCommonTools::isUseWifi())
        return false;
    return !m_allowed.load();
}

void OfflineMgr::onModeChanged(bool allowed)
{
    // Set first, so that a hook asking getIsofflineValue() below already gets the new mode.
    m_allowed = allowed;
    if (!allowed) {
        m_isPlayContinue = true;
        m_isCacheContinue = true;
        ConfigProtocol::setIsOffline(true);
    } else {
        if (!NetworkMgr::networkMgrInstance()->isWideNet()) {
            // One snapshot serves both calls: a setHooks() in between cannot mix two sets.
            const Hooks h = hooks();
            if (h.stopOnlinePlayback)
                h.stopOnlinePlayback();
            if (h.pauseAllDownloads)
                h.pauseAllDownloads();
            countAction(260);
            m_isPlayContinue = false;
            m_isCacheContinue = false;
        }
        ConfigProtocol::setIsOffline(false);
    }
    // Posted after the setting is stored, and under another name than the observed one, so it does
    // not lead back here.
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("on_offline_mode_changed"));
}

void OfflineMgr::incTotalFlow(int amount)
{
    const auto network = NetworkMgr::networkMgrInstance();
    if (!network->isNetConnected() || network->isWideNet() || isOffline())
        return;
    changeCounts([&] { m_totalFlow += float(amount); });
}

void OfflineMgr::resetTotalFlow()
{
    // Posts even when the total is already 0, as changeCounts() compares nothing.
    changeCounts([&] { m_totalFlow = 0; });
}

void OfflineMgr::incTotalPlayCount(int count)
{
    changeCounts([&] { m_totalPlayCount += count; });
}

void OfflineMgr::resetTotalPlayCount()
{
    changeCounts([&] { m_totalPlayCount = 0; });
}

float OfflineMgr::totalFlow() const
{
    std::lock_guard lock(m_countMutex);
    return m_totalFlow;
}

int OfflineMgr::totalPlayCount() const
{
    std::lock_guard lock(m_countMutex);
    return m_totalPlayCount;
}

void OfflineMgr::changeCounts(const std::function<void()>& change)
{
    {
        // The lock ends before the post, so an observer called from it can read totalFlow();
        // change itself must not, as the mutex is not recursive.
        std::lock_guard lock(m_countMutex);
        change();
    }
    platform::NotificationCenter::defaultCenter()->post(kFlowPlayChanged);
}
