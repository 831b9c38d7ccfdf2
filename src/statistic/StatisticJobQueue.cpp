/*
 * Prepares HTTP jobs and puts them on an operation queue with a limit on how many run at once. A
 * job gets its tags and a small result object first and is queued last. That object passes the
 * outcome to whichever handlers the reporter supplied.
 */
#include "statistic/StatisticJobQueue.h"

#include "settings/DownloadHelperDelegate.h"
#include "settings/OperationQueue.h"
#include "statistic/StatisticLog.h"

namespace {

// Hands the job's result on to the queue owner's handlers.
class JobResult : public DownloadHelperDelegate {
public:
    JobResult(StatisticJobQueue::DataHandler onData, StatisticJobQueue::ErrorHandler onError)
        : m_onData(std::move(onData))
        , m_onError(std::move(onError))
    {
    }
    // Either handler may be left out, and calling an empty std::function would throw, hence the
    // check.
    void didReceiveData(const QByteArray& data, const QString& message) override
    {
        if (m_onData)
            m_onData(data, message);
    }
    void netError(const QString& error, const QString& message) override
    {
        qCInfo(lcStatistic) << "report" << message << "not delivered:" << error;
        if (m_onError)
            m_onError(error, message);
    }

private:
    StatisticJobQueue::DataHandler m_onData;
    StatisticJobQueue::ErrorHandler m_onError;
};

} // namespace

StatisticJobQueue::StatisticJobQueue(int maxConcurrent)
    : m_queue(std::make_unique<OperationQueue>(maxConcurrent))
{
}

// Defaulted here, where OperationQueue is a complete type, as the unique_ptr needs that to delete
// it.
StatisticJobQueue::~StatisticJobQueue() = default;

void StatisticJobQueue::add(const httpthread::Ptr& job, const QString& message, const QString& userAgentTag,
                            DataHandler onData, ErrorHandler onError)
{
    job->setUserAgent(userAgentTag);
    job->setMessgage(message);
    job->setHttpdelegate(std::make_shared<JobResult>(std::move(onData), std::move(onError)));
    // Queued only after tags and delegate are set, since the job may start at once.
    m_queue->addOperation(job);
}

httpthread::Ptr StatisticJobQueue::job(const QString& url, const QString& formBody)
{
    // The test is for null, not for empty: QString() makes a GET, while an empty but non-null body
    // still makes a POST.
    return formBody.isNull() ? httpthread::initWithRequest(url) : httpthread::initWithRequestPostContent(url, formBody);
}
