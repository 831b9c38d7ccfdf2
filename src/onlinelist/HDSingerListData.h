#pragma once

#include "catalogue/SingerInfo.h"
#include "platform/SharedInstance.h"
#include "settings/DownloadHelperDelegate.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class OperationQueue;

// One singer of a singer class's section; the counts are kept as the service sends them.
struct HDSingerInfo : SingerInfo {
    QString singerId;
    QString singerSongCount;
    QString singerAlbumCount;
};

// The parsed singer list of one class: index titles and their sections of singers.
struct HDSingerListResponer {
    QStringList titleArry;
    QList<QList<std::shared_ptr<HDSingerInfo>>> sectionSingerInfoArry;
    qint32 stats = 0;
};

// Told, on the main thread, of the list of the current class or that it cannot be had.
class HDSingerListDelegate {
public:
    virtual ~HDSingerListDelegate() = default;
    virtual void DataRe(const std::shared_ptr<HDSingerListResponer>& list) = 0;
    virtual void GetNewSingerListDataErrReWithErrString(const QString& error) = 0;
};

// The singer lists of the ten singer classes, fetched from the singer library ("cmd=108"),
// CDN first, then once from the origin; every good list is kept for the life of the process.
// One shared instance serves every singer table; the category page sets the current class, the
// waiting table makes itself the delegate (not retained). Replies for a class that is no longer
// current are dropped.
class HDSingerListData : public DownloadHelperDelegate, public std::enable_shared_from_this<HDSingerListData> {
public:
    static std::shared_ptr<HDSingerListData> initNewSingerListsData();
    static void reset();

    void setCurrentClassIdStr(const QString& classId);
    QString currentClassId() const;
    std::shared_ptr<HDSingerListResponer> getAllRip() const;
    void HttpAllrip();
    void HttpAllripForCDN();
    void setDelegate(const std::shared_ptr<HDSingerListDelegate>& delegate);
    std::shared_ptr<HDSingerListDelegate> delegate() const;

    QString requestURL() const;
    QString requestForCDNURL() const;
    static std::shared_ptr<HDSingerListResponer> tokenNewSingerListCommend(const QByteArray& data);

    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

private:
    friend class platform::SharedInstance<HDSingerListData, HDSingerListData>;
    HDSingerListData() = default;

    void send(bool cdn);
    void onReceiveData(const QString& classId, const QByteArray& data);
    void fail(const QString& error);

    mutable std::mutex m_lock;
    std::unique_ptr<OperationQueue> m_httpQueue;
    QMap<QString, std::shared_ptr<HDSingerListResponer>> m_allrip;
    std::weak_ptr<HDSingerListDelegate> m_delegate;
    QString m_currentClassId;
    bool m_isRequestForCDN = false;
};
