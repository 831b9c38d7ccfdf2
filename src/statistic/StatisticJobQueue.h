#pragma once

#include "settings/httpthread.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class OperationQueue;

// The queue on which a reporter runs its HTTP jobs. A job carries the reporter's user-agent and
// message tags; its one result reaches the handlers (off the main thread) as long as the
// reporter that queued it is alive, since the handlers hold it only weakly. Never blocks.
class StatisticJobQueue {
public:
    using DataHandler = std::function<void(const QByteArray& data, const QString& message)>;
    using ErrorHandler = std::function<void(const QString& error, const QString& message)>;

    explicit StatisticJobQueue(int maxConcurrent = 4);
    ~StatisticJobQueue();
    StatisticJobQueue(const StatisticJobQueue&) = delete;
    StatisticJobQueue& operator=(const StatisticJobQueue&) = delete;

    void add(const httpthread::Ptr& job, const QString& message, const QString& userAgentTag,
             DataHandler onData = {}, ErrorHandler onError = {});

    // A GET or form POST job for url; a null body makes a GET.
    static httpthread::Ptr job(const QString& url, const QString& formBody = QString());

private:
    std::unique_ptr<OperationQueue> m_queue;
};
