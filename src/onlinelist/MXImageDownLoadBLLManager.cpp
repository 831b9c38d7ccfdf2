/*
 * Downloads pictures, one running request per address, and announces each outcome by notification.
 * loadImage looks in the image folder, then in the table of running requests, and otherwise starts
 * a request. The reply passes through didLoadImageFinish, which has the bytes checked, to store,
 * which writes the file, frees the address and broadcasts. The mutex guards only the table. A
 * caller must observe before it asks, because a picture already in the folder is announced within
 * the call.
 */
#include "onlinelist/MXImageDownLoadBLLManager.h"

#include "foundation/fileengine.h"
#include "onlinelist/OnlineListLog.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "settings/HttpRequest.h"
#include "settings/PictureDecodeQueue.h"

const QString MXImageDownLoadBLLManager::kLoadImageFinish = QStringLiteral("MXImageDownLoadBLLManager_LoadImageFinish");

std::shared_ptr<MXImageDownLoadBLLManager> MXImageDownLoadBLLManager::ShareInstance()
{
    return platform::Singleton<MXImageDownLoadBLLManager>::shared();
}

void MXImageDownLoadBLLManager::reset() { platform::Singleton<MXImageDownLoadBLLManager>::reset(); }

QString MXImageDownLoadBLLManager::fileNameForUrl(const QString& url)
{
    QString name = url;
    // For example, "pics/12/a.png" becomes "pics_12_a.png", one flat file name without folders.
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

QString MXImageDownLoadBLLManager::localImageWithUrl(const QString& url)
{
    if (url.isEmpty())
        return QString();
    return fileengine::pathFromImagePath(fileNameForUrl(url));
}

int MXImageDownLoadBLLManager::loadImage(const QString& url) { return loadImage(url, QStringLiteral("AsyncImage")); }

int MXImageDownLoadBLLManager::loadImage(const QString& url, const QString& userAgent)
{
    // Done before the lock is taken: a hit broadcasts, and an observer that calls back into
    // loadImage or isRunning would otherwise wait for a lock its own thread holds.
    if (ReadOnCatch(url))
        return FoundInCache;
    // Lookup and insertion share one lock, so two callers cannot both start the same address.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_dicHttp.contains(url))
        return AlreadyRunning;
    auto request = HttpRequest::create(url);
    request->setIsNeedCheckIP(false);
    request->SetMXUserAgent(userAgent);
    request->setCarriesPicture();
    // The table owns the request and the request owns its handlers, so a strong pointer here would
    // close a cycle. After reset a late reply finds no manager and is dropped.
    std::weak_ptr<MXImageDownLoadBLLManager> weak = platform::Singleton<MXImageDownLoadBLLManager>::shared();
    auto finish = [weak, url](bool failed) {
        return [weak, url, failed](HttpRequest& r) {
            if (auto self = weak.lock())
                self->didLoadImageFinish(url, r, failed);
        };
    };
    request->setCompletionHandler(finish(false));
    request->setFailedHandler(finish(true));
    m_dicHttp.insert(url, request);
    request->startAsynchronous();
    return Downloading;
}

bool MXImageDownLoadBLLManager::isRunning(const QString& url) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dicHttp.contains(url);
}

bool MXImageDownLoadBLLManager::ReadOnCatch(const QString& url)
{
    const QString path = localImageWithUrl(url);
    if (path.isEmpty())
        return false;
    broadcast(path, url, FoundInCache);
    return true;
}

void MXImageDownLoadBLLManager::didLoadImageFinish(const QString& url, const HttpRequest& request, bool failed)
{
    const int status = request.responseStatusCode();
    // Only 200 goes on to the picture check; even 204 or 206 ends as DownloadFailed with an empty
    // path.
    if (failed || status != 200) {
        store(url, status, QByteArray(), DownloadFailed);
        return;
    }
    // Whether the body is a picture is found off the main thread.
    const QByteArray body = request.responseData();
    std::weak_ptr<MXImageDownLoadBLLManager> weak = platform::Singleton<MXImageDownLoadBLLManager>::shared();
    PictureDecodeQueue::isPicture(body, [weak, url, status, body](bool picture) {
        if (auto self = weak.lock())
            self->store(url, status, body, picture ? Downloading : NotAnImage);
    });
}

void MXImageDownLoadBLLManager::store(const QString& url, int status, const QByteArray& picture, int code)
{
    QString path;
    if (code == Downloading) {
        fileengine::writeFileToImagePath(picture, fileNameForUrl(url));
        // The path is looked up again to prove the write: if the file cannot be found, code 3
        // turns into -1.
        path = fileengine::pathFromImagePath(fileNameForUrl(url));
        code = path.isEmpty() ? DownloadFailed : Downloading;
    }
    if (code != Downloading)
        qCWarning(lcOnlineList) << "picture" << url << "not stored: status" << status << "code" << code;
    {
        // Freed before the broadcast, so an observer that asks again for a failed address starts a
        // new download instead of getting AlreadyRunning. The lock ends with this block for the
        // same reason as in loadImage.
        std::lock_guard<std::mutex> guard(m_lock);
        m_dicHttp.remove(url);
    }
    broadcast(path, url, code);
}

void MXImageDownLoadBLLManager::broadcast(const QString& path, const QString& url, int code)
{
    platform::NotificationCenter::defaultCenter()->post(
        kLoadImageFinish,
        {{QStringLiteral("imagePatch"), path}, {QStringLiteral("error"), code}, {QStringLiteral("url"), url}});
}
