/*
 * Keeps the action log lines in a bounded list that recording threads fill and an uploader
 * empties. Each list operation takes the same lock for its whole length, and readers receive their
 * own list, so they can use it without the lock. The table functions at the end work on the
 * database and do not touch that list.
 */
#include "statistic/ActionRecordData.h"

#include "platform/Singleton.h"
#include "statistic/StatisticDatabase.h"
#include "statistic/StatisticLog.h"

namespace {
const QString kTable = QStringLiteral("UserAction");
} // namespace

std::shared_ptr<ActionRecordData> ActionRecordData::shareInstance()
{
    return platform::Singleton<ActionRecordData>::shared();
}

void ActionRecordData::resetInstance() { platform::Singleton<ActionRecordData>::reset(); }

bool ActionRecordData::saveRecord(const QString& line)
{
    if (line.isEmpty())
        return false;
    std::lock_guard lock(m_lock);
    // With 2000 lines held, the next save drops the first and appends, so the size stays at 2000.
    if (m_contentArray.size() >= kMaxLines) {
        m_contentArray.removeFirst();
        // The flag limits the warning to the first dropped line; takeAllRecords() clears it, so a
        // later overflow is reported again.
        if (!m_droppedReported)
            qCWarning(lcStatistic) << "action log full: the oldest lines give way";
        m_droppedReported = true;
    }
    m_contentArray.append(line);
    return true;
}

QStringList ActionRecordData::readRecord() const
{
    std::lock_guard lock(m_lock);
    return m_contentArray;
}

bool ActionRecordData::clearAllRecords()
{
    std::lock_guard lock(m_lock);
    m_contentArray.clear();
    return true;
}

QStringList ActionRecordData::takeAllRecords()
{
    std::lock_guard lock(m_lock);
    QStringList lines;
    // Swapping under one lock reads and empties in a single step. With readRecord() followed by
    // clearAllRecords(), a line saved between the two would be lost.
    lines.swap(m_contentArray);
    m_droppedReported = false;
    return lines;
}

qsizetype ActionRecordData::count() const
{
    std::lock_guard lock(m_lock);
    return m_contentArray.size();
}

bool ActionRecordData::addDBList()
{
    // The statement has no IF NOT EXISTS, so it fails when the table is already there;
    // isDBListExist() answers that beforehand.
    return StatisticDatabase::executeUpdate(
        QStringLiteral("CREATE TABLE %1 (ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, Content TEXT NOT NULL DEFAULT '')")
            .arg(kTable));
}

bool ActionRecordData::isDBListExist() { return StatisticDatabase::tableExists(kTable); }
