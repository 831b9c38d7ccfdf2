#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Receives the result of an HTTP job: exactly one of didReceiveData or netError, each with the
// job's message tag so that one delegate can tell its jobs apart. Called off the main thread
// unless the job was told otherwise. The other three operations are never sent.
class DownloadHelperDelegate {
public:
    virtual ~DownloadHelperDelegate() = default;

    virtual void didReceiveData(const QByteArray& data, const QString& message)
    {
        Q_UNUSED(data);
        Q_UNUSED(message);
    }
    virtual void didReceiveFilename(const QVariant& object) { Q_UNUSED(object); }
    virtual void dataDownloadFailed(const QVariant& object) { Q_UNUSED(object); }
    virtual void netError(const QString& error, const QString& message)
    {
        Q_UNUSED(error);
        Q_UNUSED(message);
    }
    virtual void dataDownloadAtPercent(float percent, float totalLength)
    {
        Q_UNUSED(percent);
        Q_UNUSED(totalLength);
    }
};
