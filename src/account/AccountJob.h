#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class DownloadHelperDelegate;
class OperationQueue;

// Starts one POST job of the user service on an operation queue of its own (requests already
// running are not cancelled) and hands the queue to the caller to keep.
class AccountJob {
public:
    AccountJob() = delete;

    static std::unique_ptr<OperationQueue> post(const QString& url, const QByteArray& body, bool acceptGzip,
                                                const QString& userAgent, const QString& message,
                                                std::shared_ptr<DownloadHelperDelegate> delegate);
};
