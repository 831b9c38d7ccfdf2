/*
 * Each check compares the network kind read now with the one stored for its purpose and stores the
 * new one in the same step, so asking is what uses up a change. A nonzero quality setting ends the
 * download and song checks early, while listening has its own path. One mutex guards the stored
 * values.
 */
#include "settings/ListenDownloadAssistant.h"

#include "foundation/MXCommonTools.h"
#include "platform/Singleton.h"
#include "settings/ConfigProtocol.h"

#include <utility>

std::shared_ptr<ListenDownloadAssistant> ListenDownloadAssistant::listenDownloadAssistant()
{
    return platform::Singleton<ListenDownloadAssistant>::shared();
}

void ListenDownloadAssistant::resetInstance() { platform::Singleton<ListenDownloadAssistant>::reset(); }

int ListenDownloadAssistant::currentKind()
{
    if (!MXCommonTools::connectedToNetwork())
        return 0;
    return MXCommonTools::isUseWifi() ? 1 : 2;
}

// Stores the current kind; YES when it differs from the one seen last (or nothing was seen: -1
// is never a current kind).
bool ListenDownloadAssistant::remember(int& kind, int current) { return std::exchange(kind, current) != current; }

bool ListenDownloadAssistant::isListenNetworkChangeNoitce()
{
    const int quality = ConfigProtocol::listenSongQuality();
    std::lock_guard lock(m_mutex);
    if (quality != 0) {
        // With a nonzero quality the notice comes at most once per instance, and not at all if the
        // path below has already stored a kind.
        if (m_listenNetwork != -1)
            return false;
        m_listenNetwork = MXCommonTools::isUseWifi() ? 1 : 2;
        m_listenQuality = quality == 1 ? 1 : 2;
        return true;
    }
    // Read before remember() overwrites the -1.
    const bool firstSight = m_listenNetwork == -1;
    const int current = currentKind();
    // Going 1, 2, 0 after the first sight gives false, then true, yet each kind is stored.
    const bool changed = remember(m_listenNetwork, current);
    // Moving between connected networks is not worth a notice while listening.
    return changed && (firstSight || current == 0);
}

bool ListenDownloadAssistant::isDownloadNetworkChangeNotice()
{
    // The stored kind stays untouched here, so a change meanwhile is reported once the setting is
    // 0 again.
    if (ConfigProtocol::downloadSongQuality() != 0)
        return false;
    const int current = currentKind();
    std::lock_guard lock(m_mutex);
    return remember(m_downloadNetwork, current);
}

bool ListenDownloadAssistant::isSongNetworkChangeNotice()
{
    if (ConfigProtocol::songQuality() != 0)
        return false;
    const int current = currentKind();
    std::lock_guard lock(m_mutex);
    // The stored kind starts at 0, so a first call while offline returns false.
    return remember(m_songNetwork, current);
}

int ListenDownloadAssistant::listenNetwork() const
{
    std::lock_guard lock(m_mutex);
    return m_listenNetwork;
}

int ListenDownloadAssistant::downloadNetwork() const
{
    std::lock_guard lock(m_mutex);
    return m_downloadNetwork;
}

int ListenDownloadAssistant::songNetwork() const
{
    std::lock_guard lock(m_mutex);
    return m_songNetwork;
}

int ListenDownloadAssistant::listenQuality() const
{
    std::lock_guard lock(m_mutex);
    return m_listenQuality;
}
