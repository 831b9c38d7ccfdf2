#pragma once

#include "statistic/ActionItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class StatisticJobQueue;

// Counts how often some actions happen, per action type, in memory; a database table keeps per
// type whether its next report is the first of the day. The daily report is a compact binary
// body of the counts above 0. Counting works on every client; the report goes out only from a
// sampled one. Any thread.
class UserActionStatistic {
public:
    static const QList<int>& typeIds();

    static std::shared_ptr<UserActionStatistic> userActionStatistic();
    static void resetInstance();

    UserActionStatistic();
    ~UserActionStatistic();
    UserActionStatistic(const UserActionStatistic&) = delete;
    UserActionStatistic& operator=(const UserActionStatistic&) = delete;

    // Unknown ids are ignored.
    void actionTimesIncrease(int typeId);
    int times(int typeId) const;
    bool isSamplingClient() const { return m_isSamplingClient; }
    QString statisticURL() const { return m_statisticURL; }

    void sendUserActionStatistic();
    // The report body, or an empty array when no type counted.
    QByteArray actionStatisticData();
    void sendActionStatistic(const QByteArray& body);

    bool addDBList();
    bool isDBListExist();
    void fillDBListContent();
    void fillDBListContentWhenEmpty();
    void updateDbActionItem(const ActionItem& item);
    void updateDbAllActionItems();
    void resetActionItemFromDB();
    void actionItemChangeToNewDate(bool newDate);

private:
    void setSampleValue();
    void configSamplingInfo();
    ActionItem* item(int typeId) const;

    std::unique_ptr<StatisticJobQueue> m_threadQueue;
    QList<std::shared_ptr<ActionItem>> m_actionItems; // in the order of typeIds()
    int m_sampleValue = 10;
    bool m_isSamplingClient = false;
    QString m_statisticURL;
    std::mutex m_reportLock;
    bool m_bodyBuilt = false;
};
