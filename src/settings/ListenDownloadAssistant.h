#pragma once

#include <memory>
#include <mutex>

// Remembers, per purpose (listening, downloading, songs), the kind of network seen last and
// tells whether it changed: -1 nothing seen yet, 0 not connected, 1 Wi-Fi, 2 other.
class ListenDownloadAssistant {
public:
    static std::shared_ptr<ListenDownloadAssistant> listenDownloadAssistant();
    static void resetInstance();

    bool isListenNetworkChangeNoitce();
    bool isDownloadNetworkChangeNotice();
    bool isSongNetworkChangeNotice();

    int listenNetwork() const;
    int downloadNetwork() const;
    int songNetwork() const;
    int listenQuality() const;

private:
    static int currentKind();
    static bool remember(int& kind, int current);

    mutable std::mutex m_mutex;
    int m_listenNetwork = -1;
    int m_downloadNetwork = -1;
    int m_songNetwork = 0;
    int m_listenQuality = 0;
};
