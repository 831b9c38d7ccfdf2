#pragma once

#include "settings/DownloadHelperDelegate.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class OperationQueue;

// Sends one HTTP job of the service (gzip asked, user-agent tag, message tag, a reply bound) and
// hands its answer to the main thread. The screen that asked owns the relay's queue; once the screen has
// gone, its guard is expired and a late answer is dropped without touching it.
class JobRelay : public DownloadHelperDelegate, public std::enable_shared_from_this<JobRelay> {
public:
    using OnData = std::function<void(const QByteArray& body)>;
    using OnError = std::function<void(const QString& error)>;

    // guard: any object of the screen's; the answer is dropped once it has expired. maxReplyBytes:
    // the bound of the reader the reply goes to (a catalogue page's unless given).
    static void send(OperationQueue& queue, const QString& url, const QString& userAgent, const QString& message,
                     std::weak_ptr<void> guard, OnData onData, OnError onError, qint64 maxReplyBytes = 0);

    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

private:
    JobRelay(std::weak_ptr<void> guard, OnData onData, OnError onError);

    std::weak_ptr<void> m_guard;
    OnData m_onData;
    OnError m_onError;
};
