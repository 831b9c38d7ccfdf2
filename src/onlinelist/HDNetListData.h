#pragma once

#include "onlinelist/HDDataItem.h"
#include "settings/DownloadHelperDelegate.h"

#include <QMap>
#include <QString>

#include <memory>
#include <mutex>

class NetListReporter;
class OperationQueue;

// The process-wide registry through which the online list screens load their lists page by
// page. A screen registers its list under a unique code and a protocol type (0 to 27, see
// NetListTypeTable), asks for pages on the CDN or at the origin, and hears back on the main
// thread through HDNetListView. Every list request carries the tag "|<unique code>".
//
// Registration, lookup, requests, merging and callbacks belong to the main thread; the HTTP
// jobs run on the registry's own queue and move their replies and failures to the main thread
// before they touch an item. The registry never repeats a request by itself.
class HDNetListData : public DownloadHelperDelegate,
                      public std::enable_shared_from_this<HDNetListData> {
public:
    static std::shared_ptr<HDNetListData> shareNetListData();
    // Drops the registry; for tests.
    static void reset();

    ~HDNetListData() override;

    // Reports go to this (none by default).
    void setReporter(std::shared_ptr<NetListReporter> reporter);

    // --- Registration ---
    void setUinqueCode(const QString& code, qint32 protocolType,
                       const std::shared_ptr<HDNetListView>& view);
    void setTID(qint32 tID, const QString& tName, qint32 ctype);
    void addDataItem(const std::shared_ptr<HDNetListView>& view);
    void setPageSize(qint32 pageSize);
    void removeDataItem(const QString& code);
    void setCurrenUniqueCode(const QString& code) { m_curUniqueCode = code; }
    void setCurUniqueCode(const QString& code) { m_curUniqueCode = code; }
    void setView(const std::shared_ptr<HDNetListView>& view) { m_curView = view; }
    void setCurView(const std::shared_ptr<HDNetListView>& view) { m_curView = view; }
    QString curUniqueCode() const { return m_curUniqueCode; }
    QString previousUniqueCode() const { return m_previousUniqueCode; }
    void setPreviousUniqueCode(const QString& code) { m_previousUniqueCode = code; }
    std::shared_ptr<HDNetListView> curView() const { return m_curView.lock(); }
    QString tName() const { return m_tName; }
    void setTName(const QString& name) { m_tName = name; }
    qint64 startDate() const { return m_startDate; }
    void setStartDate(qint64 ms) { m_startDate = ms; }

    // --- Lookup ---
    HDDataItemPtr findDataItem(const QString& code) const;
    HDDataItemPtr findDataItemWithView(const std::shared_ptr<HDNetListView>& view) const;
    HDDataItemPtr curDataItem() const { return findDataItem(m_curUniqueCode); }
    void zeroView(const std::shared_ptr<HDNetListView>& view);

    // --- Requests ---
    void requestData();
    void requestDataWithoutCDN();
    void addHttpRequest(const QString& tag, const QString& url,
                        const QString& userAgent = QString());

    // --- Reply side ---
    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;
    void onRecevieDataInUIThread(const QString& code, const QByteArray& data);
    void onRequestErrorInUIThread(const QString& code, const QString& error);
    static NetListReplyPtr tokenData(qint32 protocolType, const QByteArray& data);
    void setTokenData(HDDataItem& item, const NetListReplyPtr& reply);

private:
    HDNetListData();

    void sendRequest(bool cdn);
    // The unique code of a list request tag; empty when the tag holds none.
    static QString codeFromTag(const QString& tag);
    static bool isLibraryHomeTag(const QString& tag);
    void keySearchReport(qint32 errorCode);
    std::shared_ptr<NetListReporter> reporter() const;

    QMap<QString, HDDataItemPtr> m_dataItems;
    QString m_curUniqueCode;
    QString m_previousUniqueCode;
    qint32 m_curProtocolType = 0;
    std::weak_ptr<HDNetListView> m_curView;
    qint32 m_tID = 0;
    QString m_tName;
    qint32 m_ctype = 0;
    std::unique_ptr<OperationQueue> m_httpQueue;
    qint64 m_startDate = 0;

    mutable std::mutex m_reporterLock;
    std::shared_ptr<NetListReporter> m_reporter;
};
