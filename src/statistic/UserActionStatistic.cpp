/*
 * Counts actions per type and turns the counts into a binary report. The constructor settles the
 * sample rate and address, decides whether this client reports, creates one item per type and
 * prepares the table of first-of-day flags. sendUserActionStatistic() brings those flags up to
 * date, either for a new day or from the table, then builds the body and queues it. The flags must
 * be settled before the body is built, because building writes them out and clears them for the
 * types it reports.
 */
#include "statistic/UserActionStatistic.h"

#include "foundation/CProtocolStream.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"
#include "platform/Clock.h"
#include "platform/Singleton.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceEnvironment.h"
#include "statistic/StatisticConfig.h"
#include "statistic/StatisticDatabase.h"
#include "statistic/StatisticJobQueue.h"
#include "statistic/StatisticSampling.h"

#include <QDateTime>

namespace {
const QString kActionTable = QStringLiteral("UserAction_1");

QDateTime nowDateTime() { return QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs()); }
} // namespace

// The order here is the order of the entries in the report, as m_actionItems is filled from this
// list.
const QList<int>& UserActionStatistic::typeIds()
{
    static const QList<int> ids = {101, 102, 200, 201, 210, 211, 212, 220, 221, 222, 230, 231, 232, 233, 234,
                                   240, 241, 242, 243, 244, 245, 250, 260, 261, 270, 271, 272, 273, 274, 280,
                                   281, 282, 285, 286, 287, 288, 290, 291, 292, 293, 300, 301, 302, 303, 310,
                                   311, 312, 313, 314, 320, 321, 325, 326, 327, 202, 203, 204, 251, 252};
    return ids;
}

std::shared_ptr<UserActionStatistic> UserActionStatistic::userActionStatistic()
{
    return platform::Singleton<UserActionStatistic>::shared();
}

void UserActionStatistic::resetInstance() { platform::Singleton<UserActionStatistic>::reset(); }

UserActionStatistic::UserActionStatistic()
    : m_threadQueue(std::make_unique<StatisticJobQueue>())
{
    // Must come first: the sampling decision below depends on m_sampleValue. At 100 every client
    // is in, so no device id is needed.
    setSampleValue();
    if (m_sampleValue == 100)
        m_isSamplingClient = true;
    else
        configSamplingInfo();
    for (const int id : typeIds())
        m_actionItems.append(std::make_shared<ActionItem>(id));
    // Rows are inserted into a table that was just created or that has none; if creation fails,
    // nothing is inserted.
    if (isDBListExist())
        fillDBListContentWhenEmpty();
    else if (addDBList())
        fillDBListContent();
}

UserActionStatistic::~UserActionStatistic() = default;

void UserActionStatistic::setSampleValue()
{
    m_sampleValue = 10;
    const auto config = CdnProtocol::cndprotocol();
    // Without a configuration path the rate stays 10 and the address stays empty, so
    // sendActionStatistic() sends nothing.
    if (!config->CDNConfigPath())
        return;
    const int value = config->getValueForKey(QStringLiteral("useractionsample")).toInt();
    // Only 1 to 100 is accepted: 25 stays 25, while 250 gives 10, and 0 or text that is no number
    // keeps the default of 10.
    if (value > 0)
        m_sampleValue = value > 100 ? 10 : value;
    m_statisticURL = config->getValueForKey(QStringLiteral("useractionurl"));
    if (m_statisticURL.isEmpty())
        m_statisticURL = StatisticConfig::url(QLatin1String(StatisticConfig::kActionCounterPath));
}

void UserActionStatistic::configSamplingInfo()
{
    const QString id = StatisticInfo::udid();
    // With an id shorter than 32 characters the client stays unsampled.
    if (id.size() < 32)
        return;
    m_isSamplingClient = StatisticSampling::percentDecision(
        StatisticSampling::groupSum(StatisticSampling::randomRotation(id)), m_sampleValue);
}

// The pointer belongs to m_actionItems, which is filled only in the constructor, so it is valid as
// long as this object. It is nullptr for an unknown id, which callers must check.
ActionItem* UserActionStatistic::item(int typeId) const
{
    for (const auto& entry : m_actionItems) {
        if (entry->typeID() == typeId)
            return entry.get();
    }
    return nullptr;
}

void UserActionStatistic::actionTimesIncrease(int typeId)
{
    if (ActionItem* entry = item(typeId))
        entry->increase();
}

int UserActionStatistic::times(int typeId) const
{
    const ActionItem* entry = item(typeId);
    return entry ? entry->times() : 0;
}

void UserActionStatistic::actionItemChangeToNewDate(bool newDate)
{
    for (const auto& entry : m_actionItems)
        entry->setIsNewDate(newDate);
}

void UserActionStatistic::sendUserActionStatistic()
{
    // Tested before the date is touched, so an attempt without a connection does not use up the
    // new day.
    if (!m_isSamplingClient || !ServiceEnvironment::instance()->isNetConnected())
        return;
    const QDateTime today = nowDateTime();
    const QVariant stored = ConfigProtocol::recentUserActionStatisticDate();
    // Days are compared by calendar date, not by 24 hours: a report at 23:50 and one at 00:10 fall
    // on different days.
    const bool newDay = !stored.isValid() || stored.toDateTime().date() != today.date();
    if (newDay) {
        ConfigProtocol::setRecentActionStatisticDate(today);
        actionItemChangeToNewDate(true);
        updateDbAllActionItems();
    } else {
        // All flags are lowered first, so a type without a row in the table counts as already
        // reported today.
        actionItemChangeToNewDate(false);
        resetActionItemFromDB();
    }
    const QByteArray body = actionStatisticData();
    if (!body.isEmpty())
        sendActionStatistic(body);
}

QByteArray UserActionStatistic::actionStatisticData()
{
    // One body at a time, as building changes m_bodyBuilt and the items' flags.
    std::lock_guard lock(m_reportLock);
    CProtocolStream stream;
    stream.WriteUShort(32);
    stream.WriteInt(MXCommonTools::userID());
    stream.WriteChar(1);
    stream.WriteUShort(quint16(StatisticInfo::appVersion().toUInt()));
    // Writes 0 in the first body built by this object and 1 in later ones.
    stream.WriteChar(m_bodyBuilt ? 1 : 0);
    m_bodyBuilt = true;
    stream.WriteUShort(quint16(StatisticInfo::channelFlag().toUInt()));
    stream.WriteMem(MXCommonTools::stringToMd5(NSStringMD5::md5(StatisticInfo::udid())));
    bool any = false;
    for (const auto& entry : m_actionItems) {
        const int count = entry->takeTimes();
        if (count <= 0)
            continue;
        any = true;
        stream.WriteUShort(quint16(entry->typeID()));
        stream.WriteUShort(quint16(count));
        stream.WriteChar(entry->isNewDate() ? 1 : 0);
        // The flag is lowered in memory and in the table once written. If type 101 is reported in
        // the morning and 102 first in the evening, 101 then carries 0 and 102 still carries 1,
        // even after a restart.
        entry->setIsNewDate(false);
        updateDbActionItem(*entry);
    }
    // The header is written before it is known whether any type counted; without counts it is
    // thrown away.
    return any ? stream.GetData() : QByteArray();
}

void UserActionStatistic::sendActionStatistic(const QByteArray& body)
{
    if (ServiceEnvironment::instance()->isOffline() || m_statisticURL.isEmpty())
        return;
    // No handlers are passed, so the outcome of the request does not come back to this class.
    m_threadQueue->add(httpthread::initWithRequestPostData(m_statisticURL, body), QStringLiteral("userAction"),
                       QString());
}

bool UserActionStatistic::addDBList()
{
    return StatisticDatabase::executeUpdate(
        QStringLiteral("CREATE TABLE %1 (TypeID INTEGER NOT NULL DEFAULT 0, TypeName TEXT NOT NULL DEFAULT '', "
                       "IsNewDate INTEGER NOT NULL DEFAULT 1)")
            .arg(kActionTable));
}

bool UserActionStatistic::isDBListExist() { return StatisticDatabase::tableExists(kActionTable); }

// The rows of every type go to the file in one commit, as do the updates of all of them below.
void UserActionStatistic::fillDBListContent()
{
    StatisticDatabase::runTogether([] {
        for (const int id : typeIds())
            StatisticDatabase::executeUpdate(
                QStringLiteral("INSERT INTO %1 (TypeID, IsNewDate) VALUES(%2, 1)").arg(kActionTable).arg(id));
    });
}

// A table that has rows is left alone: TypeID is not a unique key, so filling again would give
// each type a second row.
void UserActionStatistic::fillDBListContentWhenEmpty()
{
    if (StatisticDatabase::executeQuery(QStringLiteral("SELECT * FROM %1").arg(kActionTable)).isEmpty())
        fillDBListContent();
}

// Changes existing rows only; a type without a row stays without one.
void UserActionStatistic::updateDbActionItem(const ActionItem& item)
{
    StatisticDatabase::executeUpdate(QStringLiteral("UPDATE %1 SET IsNewDate = %2 WHERE TypeID = %3")
                                         .arg(kActionTable)
                                         .arg(item.isNewDate() ? 1 : 0)
                                         .arg(item.typeID()));
}

void UserActionStatistic::updateDbAllActionItems()
{
    StatisticDatabase::runTogether([this] {
        for (const auto& entry : m_actionItems)
            updateDbActionItem(*entry);
    });
}

void UserActionStatistic::resetActionItemFromDB()
{
    for (const QVariantMap& row :
         StatisticDatabase::executeQuery(QStringLiteral("SELECT * FROM %1").arg(kActionTable))) {
        // Rows with an unknown type are skipped, and any value other than 1 means not new.
        if (ActionItem* entry = item(row.value(QStringLiteral("TypeID")).toInt()))
            entry->setIsNewDate(row.value(QStringLiteral("IsNewDate")).toInt() == 1);
    }
}
