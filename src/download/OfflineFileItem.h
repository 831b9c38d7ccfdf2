#pragma once

#include "download/DownTask.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

// One song file that several download tasks share. The tasks follow the file: while it is there
// they are held (state 4) at its path as local songs; when it goes they are waiting (state 0)
// with no path, as online songs.
class OfflineFileItem {
public:
    explicit OfflineFileItem(const QString& filePath);
    OfflineFileItem(const OfflineFileItem&) = delete;
    OfflineFileItem& operator=(const OfflineFileItem&) = delete;

    // The task takes the file's state and joins the list.
    void addTask(const DownTaskPtr& task);
    void deleteTask(const DownTaskPtr& task);
    // The file now lies at path; a null or empty path means it is gone. A device-library address
    // ("ipod-library:") is no file of ours and is ignored.
    void setPath(const QString& path);
    int getTaskCount() const;
    // Null while the file is not there.
    QString getFilePath() const;

private:
    static void followFile(DownTask& task, const QString& path);

    mutable QMutex m_operationLock;
    QList<DownTaskPtr> m_taskArray;
    QString m_filePath;
};

using OfflineFileItemPtr = std::shared_ptr<OfflineFileItem>;
