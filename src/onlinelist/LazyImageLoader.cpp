#include "onlinelist/LazyImageLoader.h"

#include "catalogue/VivirPicDataRead.h"
#include "foundation/PictureDecoder.h"
#include "foundation/fileengine.h"
#include "platform/MainThread.h"
#include "settings/HttpRequest.h"
#include "settings/OperationQueue.h"

LazyImageLoader::~LazyImageLoader() = default;

void LazyImageLoader::startDownload()
{
    m_activeDownload = QByteArray("");
    auto request = HttpRequest::create(pictureAddress());
    // A picture is a plain GET: the service-region rule guards the catalogue, not its pictures.
    request->setIsNeedCheckIP(false);
    request->setCarriesPicture();
    request->setPictureOnScreen(m_onScreen);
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
    if (status < 200 || status >= 300 || bytes.isEmpty()) {
        connectionDidFail();
        return;
    }
    // Decoding and the synced write of the file run off the main thread: a grid fetches dozens
    // of pictures at once, and each write could hold a frame for a tenth of a second. The loader
    // hears back on the main thread, unless its connection was cancelled or replaced meanwhile.
    std::weak_ptr<LazyImageLoader> weak = weak_from_this();
    std::weak_ptr<HttpRequest> connection = m_imageConnection;
    const QString name = VivirPicDataRead::cacheFileName(pictureAddress());
    OperationQueue::dispatchGlobal([weak, connection, bytes, name, shown = m_shownSize] {
        const QImage image = PictureDecoder::decode(bytes, shown);
        if (!image.isNull())
            fileengine::writeFileToImagePath(bytes, name);
        platform::performOnMain(
            [weak, connection, image] {
                auto self = weak.lock();
                const auto current = connection.lock();
                if (!self || !current || self->m_imageConnection != current)
                    return;
                if (image.isNull())
                    self->connectionDidFail();
                else
                    self->didStoreImage(image);
            },
            false);
    });
}

void LazyImageLoader::didStoreImage(const QImage& image)
{
    m_image = image;
    didDecodeImage(image);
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
