#pragma once

#include "library/SongInfo.h"
#include "platform/SharedInstance.h"
#include "settings/DownloadHelperDelegate.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

class NetSearchListDataDelegate;
class OperationQueue;

// Runs a keyword song search page by page and keeps the songs found for the keyword. A new
// keyword starts over; the same keyword asks a further page only while isMore is set, and else
// repeats the results once they have arrived. Replies of an earlier keyword are dropped. Replies
// come on the HTTP jobs' threads; the delegate hears on the main thread and is not retained.
class NetSearchListData : public DownloadHelperDelegate, public std::enable_shared_from_this<NetSearchListData> {
public:
    // The process-wide loader, created on first call.
    static std::shared_ptr<NetSearchListData> initNetSearchListData();
    // Drops the process-wide loader and clears the flags and the key; for tests.
    static void reset();

    // "<songsinger address>?cmd=300"; the address is empty when no configuration is available.
    static QString searchKeyURL();

    // The type is not used.
    void seatchMusic(const QString& key, int pagesize, int page, int type);

    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

    QString getKey() const;
    QList<SongInfoPtr> searchList() const;
    // Emptied on a new keyword and never filled.
    QStringList gethash() const;
    QStringList getsongname() const;
    QList<double> getDurations() const;
    // Whether a reply for the keyword has arrived.
    bool isSearch() const;

    std::shared_ptr<NetSearchListDataDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<NetSearchListDataDelegate>& delegate);

    // The keyword being searched; a null text is stored as the empty one.
    static QString SearchKey();
    static void setSearchKey(const QString& key);
    static std::atomic<bool> isMore; // the screen asks for a further page
    static std::atomic<bool> isSend; // the latest page added nothing
    static std::atomic<int> listdatapageindex;

private:
    friend class platform::SharedInstance<NetSearchListData, NetSearchListData>;
    NetSearchListData() = default;

    void request(const QString& key, int pagesize, int page);
    void tellDataRe();
    qint64 elapsedMs() const;

    mutable std::mutex m_lock;
    std::unique_ptr<OperationQueue> m_HttpQueue;
    QString m_key;
    std::weak_ptr<NetSearchListDataDelegate> m_delegate;
    QList<SongInfoPtr> m_searchList;
    QStringList m_songName;
    QStringList m_hash;
    QList<double> m_durations;
    qint64 m_keySearchStartTime = 0;
    bool m_isSearch = false;
    // Counts keywords, so that a reply of an earlier one is recognised.
    quint64 m_keyGeneration = 0;
};
