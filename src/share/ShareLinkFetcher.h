#pragma once

#include "settings/DownloadHelperDelegate.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class OperationQueue;

// Asks the share-link service for the link of a song ("?cmid=1&md5=..&filename=..&hash=..&chl=sina"
// after the server configuration's "weiboshare" base, else the built-in "/clientshare/app/"), at
// most kMaxRequests times while the answers are unusable. The link reaches the handler on the main
// thread; without one nothing is reported.
class ShareLinkFetcher : public DownloadHelperDelegate, public std::enable_shared_from_this<ShareLinkFetcher> {
public:
    static constexpr int kMaxRequests = 3;

    using Handler = std::function<void(const QString& link)>;

    static std::shared_ptr<ShareLinkFetcher> create(Handler handler);
    ~ShareLinkFetcher() override;

    // Starts over for a song: the first request.
    void fetch(const QString& title, const QString& fileHash);
    // Drops the handler; answers still under way are ignored.
    void cancel();
    int requestsMade() const { return m_requests; }

    static QString baseUrl();
    // The salt of the service's keys (setting "shareLinkSalt", the built-in value as default).
    static QString salt();
    static QString requestUrl(const QString& title, const QString& fileHash);

    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

private:
    explicit ShareLinkFetcher(Handler handler);
    void request(bool restart);

    Handler m_handler;
    std::unique_ptr<OperationQueue> m_queue;
    QString m_title;
    QString m_hash;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_cancelled{false};
};
