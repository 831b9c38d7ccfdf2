#pragma once

#include <QString>

#include <memory>

class MXImageDownLoadBLLDelegate;

// Binds one caller to one picture address: asks the shared manager and relays its
// announcement for that address once to the delegate (not retained). Main thread.
class MXImageDownLoadBLL {
public:
    MXImageDownLoadBLL() = default;
    ~MXImageDownLoadBLL();
    MXImageDownLoadBLL(const MXImageDownLoadBLL&) = delete;
    MXImageDownLoadBLL& operator=(const MXImageDownLoadBLL&) = delete;

    QString url() const { return m_url; }
    void setDelegate(const std::shared_ptr<MXImageDownLoadBLLDelegate>& delegate) { m_delegate = delegate; }

    // The manager's result; 2 when this object already waits for the address.
    int loadImage(const QString& url);
    int loadImage(const QString& url, const QString& userAgent);

private:
    void stopObserving();

    QString m_url;
    std::weak_ptr<MXImageDownLoadBLLDelegate> m_delegate;
    bool m_observing = false;
};
