#pragma once

#include "platform/SharedInstance.h"

#include <QMap>
#include <QString>

#include <memory>
#include <mutex>

class HttpRequest;

// Fetches a picture once per address into the image folder and announces where it lies with
// "MXImageDownLoadBLLManager_LoadImageFinish" {"imagePatch", "error", "url"}. The file name is
// the address with every "/" replaced by "_"; the image folder refuses names that would leave it.
// Asked on the main thread; finished downloads are announced on the main thread.
class MXImageDownLoadBLLManager {
public:
    static const QString kLoadImageFinish;

    enum Result {
        FoundInCache = 1, // announced at once, and returned
        AlreadyRunning = 2,
        Downloading = 3, // returned at the start; announced with 3 once stored
        DownloadFailed = -1,
        NotAnImage = -2,
    };

    static std::shared_ptr<MXImageDownLoadBLLManager> ShareInstance();
    static void reset();

    int loadImage(const QString& url);
    int loadImage(const QString& url, const QString& userAgent);
    // The stored picture of an address, or the empty text.
    static QString localImageWithUrl(const QString& url);
    static QString fileNameForUrl(const QString& url);

    bool isRunning(const QString& url) const;

private:
    friend class platform::SharedInstance<MXImageDownLoadBLLManager, MXImageDownLoadBLLManager>;
    MXImageDownLoadBLLManager() = default;

    bool ReadOnCatch(const QString& url);
    void didLoadImageFinish(const QString& url, const HttpRequest& request, bool failed);
    // Keeps the picture of a finished download when code says it is one, and tells its end.
    void store(const QString& url, int status, const QByteArray& picture, int code);
    void broadcast(const QString& path, const QString& url, int code);

    mutable std::mutex m_lock;
    QMap<QString, std::shared_ptr<HttpRequest>> m_dicHttp;
};
