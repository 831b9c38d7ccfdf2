#pragma once

#include "platform/SharedInstance.h"
#include "settings/DownloadHelperDelegate.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class OperationQueue;

// The list of known singer names, fetched from the service's singer library, saved as
// "singers.txt" in the documents folder, and asked whether a name or the singer part of a song
// file name ("singer - title") is a known singer. Names compare in lower case.
class SingerNameMgr : public DownloadHelperDelegate, public std::enable_shared_from_this<SingerNameMgr> {
public:
    // Created on first use, which also asks the service for a newer list.
    static std::shared_ptr<SingerNameMgr> singerNameMgr();
    // Forgets the instance; for tests.
    static void reset();

    ~SingerNameMgr() override;

    void requestSingers();
    void didReceiveData(const QByteArray& data, const QString& message) override;
    // A network error changes nothing.
    void netError(const QString& error, const QString& message) override;

    // Lower-case name to the name as listed; loads the saved list when none is loaded yet.
    QMap<QString, QString> singerNames();
    bool hasSinger(const QString& name);
    bool hasSingerByFileName(const QString& fileName);
    void setNamesDictFromConfPath();

    OperationQueue& HttpQueue() { return *m_httpQueue; }

private:
    friend class platform::SharedInstance<SingerNameMgr, SingerNameMgr>;
    SingerNameMgr();
    // Replaces the names in use with those of the latest reply; runs on the main thread.
    void setSingerNames();

    QMap<QString, QString> m_singerNameDict;
    QMap<QString, QString> m_singerNameFromServer;
    std::mutex m_singersLock;
    std::atomic<int> m_singerVersion{0}; // set by replies on a worker thread
    std::unique_ptr<OperationQueue> m_httpQueue;
};
