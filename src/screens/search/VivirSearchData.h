#pragma once

#include "settings/DownloadHelperDelegate.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

class NetSearchDataDelegate;
class OperationQueue;

// The hot search keywords, fetched once per run: asked again only until a reply gave a list.
// One delegate at a time, not retained; it hears DataRe on the main thread and failures on the
// job's thread.
class VivirSearchData : public DownloadHelperDelegate, public std::enable_shared_from_this<VivirSearchData> {
public:
    static constexpr const char* kMessage = "searchCommend";

    static std::shared_ptr<VivirSearchData> initNetSearchData();
    // Drops the shared source; for tests.
    static void reset();

    VivirSearchData();
    ~VivirSearchData() override;

    void setDelegate(NetSearchDataDelegate* delegate);
    // Tells DataRe at once when keywords are held, else asks the service.
    void HttpAllrip();
    // The keywords in the service's order; nullopt until a reply gave a list.
    std::optional<QStringList> allArray() const { return m_allArray; }
    // A store made empty with the source; nothing fills it.
    QVariantMap getAllRip() const { return m_allrip; }

    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;
    void onReceiveData(const QByteArray& data);

protected:
    // Runs once a reply's keywords are held, before the delegate hears DataRe.
    virtual void keywordsHeld() {}

private:
    NetSearchDataDelegate* delegate() const;

    mutable std::mutex m_lock; // the delegate, read on the job's thread
    NetSearchDataDelegate* m_delegate = nullptr;
    std::unique_ptr<OperationQueue> m_httpQueue;
    std::optional<QStringList> m_allArray;
    QVariantMap m_allrip;
};
