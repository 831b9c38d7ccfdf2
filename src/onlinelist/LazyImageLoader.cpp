#include "onlinelist/LazyImageLoader.h"

#include "catalogue/VivirPicDataRead.h"
#include "foundation/fileengine.h"
#include "settings/HttpRequest.h"

LazyImageLoader::~LazyImageLoader() = default;

void LazyImageLoader::startDownload()
{
    m_activeDownload = QByteArray("");
    auto request = HttpRequest::create(pictureAddress());
    // A picture is a plain GET: the service-region rule guards the catalogue, not its pictures.
    request->setIsNeedCheckIP(false);
    std::weak_ptr<LazyImageLoader> weak = weak_from_this();
    // A reply of a cancelled or replaced connection is not this loader's any more.
    auto stillOurs = [weak](const HttpRequest& r) -> std::shared_ptr<LazyImageLoader> {
        auto self = weak.lock();
        return self && self->m_imageConnection.get() == &r ? self : nullptr;
    };
    request->setCompletionHandler([stillOurs](HttpRequest& r) {
        if (auto self = stillOurs(r))
            self->connectionDidFinishLoading(r);
    });
    request->setFailedHandler([stillOurs](HttpRequest& r) {
        if (auto self = stillOurs(r))
            self->connectionDidFail();
    });
    m_imageConnection = request;
    request->startAsynchronous();
}

void LazyImageLoader::cancelDownload()
{
    m_imageConnection.reset();
    m_activeDownload = QByteArray();
    clearDelegate();
}

void LazyImageLoader::connectionDidFinishLoading(const HttpRequest& request)
{
    const int status = request.responseStatusCode();
    const QByteArray bytes = request.responseData();
    const QImage image = (status >= 200 && status < 300 && !bytes.isEmpty()) ? QImage::fromData(bytes) : QImage();
    if (image.isNull()) {
        connectionDidFail();
        return;
    }
    didDecodeImage(image);
    fileengine::writeFileToImagePath(bytes, VivirPicDataRead::cacheFileName(pictureAddress()));
    m_issuccess = true;
    m_activeDownload = QByteArray();
    m_imageConnection.reset();
    iconsToMain();
}

void LazyImageLoader::connectionDidFail()
{
    m_issuccess = false;
    m_activeDownload = QByteArray();
    m_imageConnection.reset();
    didFail();
}
