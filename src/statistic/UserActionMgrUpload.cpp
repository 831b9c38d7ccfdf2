/*
 * Uploads the user action log in timed cycles. A cycle first gets the start record accepted; after
 * that it takes the waiting lines, joins them into batches, and encodes, compresses and frames
 * each batch for a bounded backlog. Batches leave the backlog one at a time: onReply removes the
 * first and posts the next, while onFailure leaves it in place for a later cycle. The timer, the
 * worker and the reply handlers share the backlog and the in-flight flags, which are touched under
 * m_uploadLock.
 */
#include "statistic/UserActionMgr.h"

#include "foundation/CProtocolStream.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSDataCdnProtocol.h"
#include "foundation/StatisticInfo.h"
#include "foundation/StringTool.h"
#include "platform/Clock.h"
#include "settings/OperationQueue.h"
#include "statistic/ActionRecordData.h"
#include "statistic/StartAction.h"
#include "statistic/StatisticJobQueue.h"
#include "statistic/StatisticLog.h"

namespace {
const QString kStartTag = QStringLiteral("startAction");
const QString kBatchTag = QStringLiteral("mxAction");
} // namespace

// The clock calls on the main thread, where the next cycle is set at once (so the period does not
// drift with the work); the cycle itself (rendering, encoding, compressing) runs on a worker so the
// main thread never waits for it. A cycle still running when the next is due lets that one pass.
void UserActionMgr::scheduleCycle(qint64 delayMs)
{
    // Timer and worker hold only weak pointers, so a waiting cycle does not keep the manager alive
    // and does nothing once it is gone.
    std::weak_ptr<UserActionMgr> weak = weak_from_this();
    std::lock_guard lock(m_uploadLock);
    m_cycleTimer = platform::Clock::shared()->schedule(delayMs, nullptr, [weak] {
        const auto self = weak.lock();
        if (!self || self->m_stopped)
            return;
        self->scheduleCycle(kCycleMs);
        if (self->m_cycleRunning.exchange(true))
            return;
        OperationQueue::dispatchGlobal([weak] {
            if (const auto mgr = weak.lock()) {
                if (!mgr->m_stopped)
                    mgr->sendActionDataCycle();
                // Cleared even when the manager was stopped in between; left set, the flag would
                // make later cycles pass without work.
                mgr->m_cycleRunning = false;
            }
        });
    });
}

void UserActionMgr::sendActionDataCycle()
{
    if (!m_startAccepted) {
        sendStartAction();
        return; // the lines wait, within the list's bound, until the start is accepted
    }
    uploadData(ActionRecordData::shareInstance()->takeAllRecords());
    // uploadData takes m_uploadLock itself, so it is taken here only afterwards. The call below
    // runs even without new lines, which is how a batch left by onFailure gets its next try.
    std::lock_guard lock(m_uploadLock);
    sendNextBatchLocked();
}

void UserActionMgr::setStartActionContent(const QString& content)
{
    std::lock_guard lock(m_uploadLock);
    m_startActionContent = content;
}

QString UserActionMgr::startActionContent() const
{
    std::lock_guard lock(m_uploadLock);
    return m_startActionContent;
}

void UserActionMgr::sendStartAction()
{
    if (!isNeedSend())
        return;
    // The rendered start line is kept, so a retry in a later cycle repeats the same text instead
    // of using up another serial number.
    if (startActionContent().isNull()) {
        StartAction start;
        start.isManual = m_isManualStart;
        start.coding();
        setStartActionContent(start.recordContent());
    }
    std::lock_guard lock(m_uploadLock);
    if (m_startInFlight || m_startActionContent.isNull())
        return; // the last try is still out
    const QByteArray body = frame(payload(m_startActionContent));
    if (body.isEmpty())
        return;
    m_startInFlight = true;
    post(body, kStartTag);
}

void UserActionMgr::sendStartActionWhenAppRun()
{
    if (!isNeedSend())
        return;
    // A fresh line replaces any kept one; sendStartAction then finds it present and does not
    // render a second time.
    StartAction start;
    start.coding();
    setStartActionContent(start.recordContent());
    sendStartAction();
}

QStringList UserActionMgr::batches(const QStringList& lines)
{
    QStringList out;
    QString batch;
    batch.reserve(2400);
    for (const QString& line : lines) {
        if (!batch.isEmpty())
            batch += QLatin1String("\r\n");
        batch += line;
        // The size is tested after the line is added, so lines are never split and a batch may
        // pass the limit by its last line. Were kBatchChars 2000, lines of 1500 and 600 characters
        // would give 1500, then 1500 + 2 + 600 = 2102, and the batch would close there.
        if (batch.size() > kBatchChars) {
            out.append(batch);
            batch = QString();
            batch.reserve(1200);
        }
    }
    if (!batch.isEmpty())
        out.append(batch);
    return out;
}

QByteArray UserActionMgr::payload(const QString& text)
{
    return NSDataCdnProtocol::compressData(StringTool::Unicode2GBK(text));
}

QByteArray UserActionMgr::frame(const QByteArray& payload)
{
    // An empty payload means there is nothing to send; the empty result makes both callers skip
    // the body.
    if (payload.isEmpty())
        return {};
    CProtocolStream stream;
    stream.WriteUInt(0);
    stream.WriteInt(MXCommonTools::userID());
    stream.WriteUShort(quint16(StatisticInfo::appVersion().toUInt()));
    stream.WriteLongLong(0);
    stream.WriteChar(0);
    // The length is that of the compressed bytes, not of the text, and goes ahead of them.
    stream.WriteUInt(quint32(payload.size()));
    stream.WriteMem(payload);
    return stream.GetData();
}

// Returns false only when there are no lines. True means the lines were dealt with, which includes
// dropping them when nothing needs to be sent.
bool UserActionMgr::uploadData(const QStringList& lines)
{
    if (lines.isEmpty())
        return false;
    if (!isNeedSend())
        return true;
    // Compression is done before the lock is taken, so reply handlers do not wait for it.
    QList<QByteArray> frames;
    for (const QString& batch : batches(lines)) {
        const QByteArray body = frame(payload(batch));
        if (body.isEmpty())
            qCWarning(lcStatistic) << "an action batch could not be compressed; its" << batch.size() << "characters are lost";
        else
            frames.append(body);
    }
    std::lock_guard lock(m_uploadLock);
    for (const QByteArray& body : frames) {
        m_pending.append(body);
        // m_pendingBytes must stay the sum of the sizes in m_pending, so each append and removal
        // adjusts both together.
        m_pendingBytes += body.size();
    }
    int dropped = 0;
    // The batch in flight (the first) stays until its answer.
    while (m_pendingBytes > kMaxPendingBytes && m_pending.size() > (m_batchInFlight ? 1 : 0)) {
        // With batches A, B, C and A in flight, B goes first, as onReply will remove whatever is
        // at the front and that must still be A. With nothing in flight, A goes first and the list
        // may become empty.
        const qsizetype at = m_batchInFlight ? 1 : 0;
        m_pendingBytes -= m_pending.at(at).size();
        m_pending.removeAt(at);
        ++dropped;
    }
    if (dropped > 0)
        qCWarning(lcStatistic) << "action upload backlog full:" << dropped << "oldest batches dropped";
    return true;
}

qsizetype UserActionMgr::pendingBatches() const
{
    std::lock_guard lock(m_uploadLock);
    return m_pending.size();
}

bool UserActionMgr::isRequestOut() const
{
    std::lock_guard lock(m_uploadLock);
    return m_startInFlight || m_batchInFlight;
}

// The caller must hold m_uploadLock.
void UserActionMgr::sendNextBatchLocked()
{
    if (m_batchInFlight || m_pending.isEmpty() || m_stopped)
        return;
    // Set before post, which clears it again when there is no address; the other order would leave
    // it set with no request out.
    m_batchInFlight = true;
    post(m_pending.first(), kBatchTag);
}

void UserActionMgr::post(const QByteArray& body, const QString& tag)
{
    // The flag is reset directly because the caller already holds m_uploadLock, which onFailure
    // would take again.
    if (m_statisticURL.isEmpty()) {
        // Without a configuration at creation there is no address; the work waits in memory.
        qCInfo(lcStatistic) << "no action log address; nothing uploaded";
        (tag == kStartTag ? m_startInFlight : m_batchInFlight) = false;
        return;
    }
    auto job = httpthread::initWithRequestPostData(m_statisticURL, body);
    job->setM_isSendWhenOffline(false);
    std::weak_ptr<UserActionMgr> weak = weak_from_this();
    // The handlers pass their message on as the tag, by which onReply and onFailure tell the start
    // record from a batch.
    m_threadQueue->add(
        job, tag, QStringLiteral("Statistics"),
        [weak](const QByteArray& data, const QString& message) {
            if (const auto self = weak.lock())
                self->onReply(data, message);
        },
        [weak](const QString&, const QString& message) {
            if (const auto self = weak.lock())
                self->onFailure(message);
        });
}

void UserActionMgr::onReply(const QByteArray& data, const QString& tag)
{
    std::lock_guard lock(m_uploadLock);
    if (tag == kStartTag) {
        m_startInFlight = false;
        // Any other answer leaves m_startAccepted false, so the next cycle sends the start line
        // again and the action lines go on waiting.
        if (QString::fromUtf8(data) == QLatin1String("ok"))
            m_startAccepted = true;
        return;
    }
    // The service took the batch: it leaves the backlog, and the next one follows at once.
    m_batchInFlight = false;
    if (!m_pending.isEmpty()) {
        m_pendingBytes -= m_pending.first().size();
        m_pending.removeFirst();
    }
    sendNextBatchLocked();
}

void UserActionMgr::onFailure(const QString& tag)
{
    // Nothing is posted again from here, so a failing connection is tried once per cycle rather
    // than in a tight loop.
    std::lock_guard lock(m_uploadLock);
    if (tag == kStartTag)
        m_startInFlight = false;
    else
        m_batchInFlight = false; // the batch stays first in line for the next cycle
}
