#pragma once

#include <QStringList>

#include <memory>
#include <mutex>

// The rendered lines of the user action log, in the order they were saved, in memory only.
// Bounded: beyond kMaxLines the oldest line gives way. Every operation is one step under the
// list's lock, so recording threads and the uploader never see a half-changed list.
class ActionRecordData {
public:
    static constexpr qsizetype kMaxLines = 2000;

    static std::shared_ptr<ActionRecordData> shareInstance();
    static void resetInstance();

    // false, storing nothing, for an absent or empty line.
    bool saveRecord(const QString& line);
    QStringList readRecord() const;
    bool clearAllRecords();
    // Every line, leaving the list empty: what a record saved meanwhile waits for the next take.
    QStringList takeAllRecords();
    qsizetype count() const;

    // The dormant table "UserAction" of the application database.
    bool addDBList();
    bool isDBListExist();

private:
    mutable std::mutex m_lock;
    QStringList m_contentArray;
    bool m_droppedReported = false;
};
