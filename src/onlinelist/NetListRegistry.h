#pragma once

#include "onlinelist/HDDataItem.h"
#include "onlinelist/NetListTypeTable.h"
#include "settings/DownloadHelperDelegate.h"

#include <QMap>
#include <QString>

#include <memory>
#include <mutex>

class NetListReporter;
class OperationQueue;

// The registry through which the online list screens load their lists page by page. A screen
// registers its list under a unique code and a protocol type, asks for pages on the CDN or at
// the origin, and hears back on the main thread through HDNetListView. Every list request
// carries the tag "|<unique code>". What a protocol type means, and which replies are reported,
// is the subclass's.
//
// Registration, lookup, requests, merging and callbacks belong to the main thread; the HTTP
// jobs run on the registry's own queue and move their replies and failures to the main thread
// before they touch an item. The registry never repeats a request by itself.
class NetListRegistry : public DownloadHelperDelegate, public std::enable_shared_from_this<NetListRegistry> {
public:
    ~NetListRegistry() override;

    // Reports go to this (none by default).
    void setReporter(std::shared_ptr<NetListReporter> reporter);

    // --- Registration ---
    void setUinqueCode(const QString& code, qint32 protocolType, const std::shared_ptr<HDNetListView>& view);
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

    // --- Lookup ---
    HDDataItemPtr findDataItem(const QString& code) const;
    HDDataItemPtr findDataItemWithView(const std::shared_ptr<HDNetListView>& view) const;
    // The same by the view's address, for callers that hold the view without sharing it.
    HDDataItemPtr findDataItemWithView(const HDNetListView* view) const;
    HDDataItemPtr curDataItem() const { return findDataItem(m_curUniqueCode); }
    void zeroView(const std::shared_ptr<HDNetListView>& view);

    // --- Requests ---
    void requestData();
    void requestDataWithoutCDN();
    void addHttpRequest(const QString& tag, const QString& url, const QString& userAgent = QString());

    // --- Reply side ---
    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;
    void onRecevieDataInUIThread(const QString& code, const QByteArray& data);
    void onRequestErrorInUIThread(const QString& code, const QString& error);
    NetListReplyPtr tokenData(qint32 protocolType, const QByteArray& data) const;
    void setTokenData(HDDataItem& item, const NetListReplyPtr& reply);

protected:
    // What the protocol types mean.
    struct TypeTable {
        QString (*requestURL)(const HDDataItem& item, bool cdn);
        QString (*userAgent)(qint32 type, bool cdn);
        NetListReplyPtr (*tokenData)(qint32 type, const QByteArray& bytes);
        NetListTypeTable::FinishRule (*finishRule)(qint32 type);
    };
    explicit NetListRegistry(const TypeTable& table);

    // Steps of a request, a merged page and a failure that differ between the registries.
    virtual void willRequest(bool cdn) { Q_UNUSED(cdn); }
    virtual void didMerge(HDDataItem& item, const NetListReplyPtr& reply)
    {
        Q_UNUSED(item);
        Q_UNUSED(reply);
    }
    // On the main thread, before the screen hears of the failure.
    virtual void willFail(const HDDataItem& item) { Q_UNUSED(item); }
    // Whether the replies and failures of the tag go to the monitor and the statistics.
    virtual bool isReported(const QString& tag) const
    {
        Q_UNUSED(tag);
        return true;
    }
    // Whether a failure counts as one of an online device.
    virtual bool isOnline() const;
    virtual qint32 newItemPageSize() const { return 0; }

    std::shared_ptr<NetListReporter> reporter() const;
    qint32 ctype() const { return m_ctype; }

private:
    void sendRequest(bool cdn);
    // The unique code of a list request tag; empty when the tag holds none.
    static QString codeFromTag(const QString& tag);

    QMap<QString, HDDataItemPtr> m_dataItems;
    QString m_curUniqueCode;
    QString m_previousUniqueCode;
    qint32 m_curProtocolType = 0;
    std::weak_ptr<HDNetListView> m_curView;
    qint32 m_tID = 0;
    QString m_tName;
    qint32 m_ctype = 0;
    const TypeTable m_table;
    std::unique_ptr<OperationQueue> m_httpQueue;

    mutable std::mutex m_reporterLock;
    std::shared_ptr<NetListReporter> m_reporter;
};
