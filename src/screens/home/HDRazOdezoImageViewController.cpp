/*
 * Fills a header panel with a picture, a title and a text of up to three lines. These come from
 * the caller through setTitle() or from an album reply through loadAlbumInfo(), and both paths
 * lead to setImageWithURL(). That takes the picture from the picture folder or the network,
 * decodes it and passes it to showImage(). Panels showing the same address share a loaded picture
 * through a notification keyed by that address. A ticket counter drops the results of picture
 * loads that a newer one has overtaken.
 */
#include "screens/home/HDRazOdezoImageViewController.h"

#include "catalogue/AlbumRespondInfo.h"
#include "catalogue/AlbumRespondInfoProtocol.h"
#include "catalogue/VivirPicDataRead.h"
#include "commonview/JobRelay.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIFontMXFont.h"
#include "foundation/fileengine.h"
#include "platform/NotificationCenter.h"
#include "screens/home/HomeArtwork.h"
#include "screens/home/HomeLog.h"
#include "settings/HttpRequest.h"
#include "settings/OperationQueue.h"
#include "settings/PictureDecodeQueue.h"
#include "settings/ServiceEnvironment.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QPointer>

const QString HDRazOdezoImageViewController::kUpdateHeadImage = QStringLiteral("notification_update_headimage");

HDRazOdezoImageViewController::HDRazOdezoImageViewController(const QString& title)
    : MubixHDViewController(title)
    , m_httpQueue(std::make_unique<OperationQueue>())
{
}

HDRazOdezoImageViewController::~HDRazOdezoImageViewController()
{
    // The observer added in viewDidLoad() captures this and must not outlive the panel.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

void HDRazOdezoImageViewController::viewDidLoad()
{
    const qreal w = view()->width();
    view()->setBackgroundColor(MXCommonTools::colorWithHexString(QStringLiteral("eae6e1")));
    m_headImageView = new ui::ImageView(QRectF(QPointF(35, 25), headImageSize()));
    m_headImageView->setImage(HomeArtwork::image(QStringLiteral("normal_small_normal.png")));
    m_titleLabel = new ui::Label(QRectF(175, 40, w - 360, 20));
    m_titleLabel->setFont(UIFontMXFont::MXFontWithSize(22));
    m_titleLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#333333")));
    m_explainLabel = new ui::Label(QRectF(175, 80, w - 205, 60));
    m_explainLabel->setFont(UIFontMXFont::MXFontWithSize(15));
    m_explainLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("#666666")));
    m_explainLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_explainLabel->setNumberOfLines(3);
    view()->addSubview(m_headImageView);
    view()->addSubview(m_titleLabel);
    view()->addSubview(m_explainLabel);
    platform::NotificationCenter::defaultCenter()->addObserver(
        kUpdateHeadImage, this, [this](const QString&, const QVariantMap& info) { updateImage(info); });
}

void HDRazOdezoImageViewController::resetFrame()
{
    // Fits the labels to the current width. At a width of 768 the text gets 563 and the title 558,
    // while viewDidLoad() gives the title 408.
    const qreal w = view()->width();
    m_explainLabel->setFrame(175, 80, w - 205, 60);
    m_titleLabel->setFrame(175, 40, w - 210, 20);
}

void HDRazOdezoImageViewController::setTitle(const QString& title, const QString& description, const QString& path)
{
    // Called for its effect: the labels are created in viewDidLoad(), so the view has to be loaded
    // before they are used.
    view();
    m_titleLabel->setText(title);
    m_explainLabel->setText(description);
    // Stored before the load starts, because showImage() posts the picture under this address and
    // updateImage() compares against it.
    m_imagURL = path;
    setImageWithURL(m_imagURL);
}

void HDRazOdezoImageViewController::setHeadImage(const QImage& image)
{
    // A null image leaves the present picture in place. The ticket is not advanced here, so a load
    // already under way still replaces this image when it finishes.
    if (image.isNull())
        return;
    view();
    m_headImageView->setImage(image);
}

void HDRazOdezoImageViewController::setImageWithURL(const QString& url)
{
    // An empty address returns before the ticket is advanced, so an earlier load remains valid and
    // the present picture stays.
    if (url.isEmpty())
        return;
    view();
    const QString name = VivirPicDataRead::cacheFileName(url);
    // Pictures are decoded off the main thread; one asked for later wins over this one.
    const quint64 ticket = ++m_imageTicket;
    // The ticket decides at the end of decoding: if this load has ticket 4 and another call has
    // since taken 5, the result is not shown.
    if (fileengine::isMxImageFileExist(name)) {
        PictureDecodeQueue::decodeFile(fileengine::pathFromImagePath(name), headImageSize(), m_headImageView,
                                       [this, ticket](const QImage& image) {
                                           if (ticket == m_imageTicket)
                                               showImage(image);
                                       });
        return;
    }
    auto request = HttpRequest::create(url);
    request->setIsNeedCheckIP(false);
    request->setCarriesPicture();
    // The picture is kept whatever becomes of the panel (a list left before its picture came):
    // the grids and the next panel of the address take it from the folder. Only the showing
    // waits for the panel and its image view.
    std::weak_ptr<int> alive = m_alive;
    QPointer<ui::ImageView> shownIn = m_headImageView;
    request->setCompletionHandler([this, alive, shownIn, name, ticket](HttpRequest& r) {
        if (r.responseStatusCode() != 200) {
            qCWarning(lcHome) << "header picture" << r.url() << "answered" << r.responseStatusCode();
            return;
        }
        // The bytes and the address are copied into the decode callback, because r is just a
        // reference and decoding ends after this handler may have returned.
        const QByteArray bytes = r.responseData();
        PictureDecodeQueue::decode(bytes, headImageSize(),
                                   [this, alive, shownIn, bytes, name, ticket, address = r.url()](const QImage& image) {
                                       // Only a picture is kept: a stored broken body would stand in
                                       // for it from then on.
                                       if (image.isNull()) {
                                           qCWarning(lcHome) << "header picture" << address << "answered"
                                                             << bytes.size() << "bytes of no picture";
                                           return;
                                       }
                                       // Written ahead of the ticket check, so a picture that was
                                       // overtaken by a newer load is still kept for later use.
                                       fileengine::writeFileToMxImagePath(bytes, name);
                                       // alive has to be tested first: reading m_imageTicket and
                                       // calling showImage() both go through this, which is
                                       // invalid once the panel is gone.
                                       if (!alive.expired() && shownIn && ticket == m_imageTicket)
                                           showImage(image);
                                   });
    });
    request->setFailedHandler(
        [](HttpRequest& r) { qCWarning(lcHome) << "header picture" << r.url() << "failed:" << r.errorText(); });
    request->startAsynchronous();
}

// Shows the picture and offers it to other panels. This panel observes the same notification, so
// its own post can come back to updateImage(), which sets the same image again and ends there.
void HDRazOdezoImageViewController::showImage(const QImage& image)
{
    if (image.isNull())
        return;
    m_headImageView->setImage(image);
    if (!m_imagURL.isEmpty())
        platform::NotificationCenter::defaultCenter()->post(kUpdateHeadImage, {{m_imagURL, image}});
}

// Sets the image directly instead of calling showImage(), which would post again and keep the
// panels notifying each other without end.
void HDRazOdezoImageViewController::updateImage(const QVariantMap& info)
{
    // The address is the map's key. The empty test comes first because firstKey() needs at least
    // one entry.
    if (info.isEmpty() || m_imagURL.isEmpty() || info.firstKey() != m_imagURL)
        return;
    // value<QImage>() yields a null image when the entry holds something else, and the present
    // picture then stays.
    const QImage image = info.first().value<QImage>();
    if (!image.isNull() && m_headImageView)
        m_headImageView->setImage(image);
}

void HDRazOdezoImageViewController::downloadAlbumInfoWithID(int tID, int type)
{
    // The network manager's last poll decides, as for the job that would carry the request.
    if (!ServiceEnvironment::instance()->isNetConnected())
        return;
    JobRelay::send(
        *m_httpQueue, AlbumRespondInfoProtocol::requestURLWithtID(tID, type), QStringLiteral("pushnetmusic"),
        QStringLiteral("get_albuminfo_message"), m_alive,
        [this](const QByteArray& body) {
            // A body that cannot be parsed leaves the previous m_resInfo and the panel's contents
            // untouched.
            std::shared_ptr<AlbumRespondInfo> info = AlbumRespondInfoProtocol::tokenAlbumInfoData(body);
            if (!info)
                return;
            m_resInfo = info;
            loadAlbumInfo();
        },
        nullptr);
}

void HDRazOdezoImageViewController::loadAlbumInfo()
{
    // A reply of status 0 is held in m_resInfo but not shown.
    if (!m_resInfo || m_resInfo->status == 0)
        return;
    view();
    // Taken over even when the reply has no address. An empty m_imagURL then stops this panel from
    // posting pictures and from accepting those of others.
    m_imagURL = m_resInfo->imgurl;
    // The test is for null, not for empty: a field missing from the reply keeps the text set
    // earlier, while an empty but non-null string clears the label.
    if (!m_resInfo->canme.isNull())
        m_titleLabel->setText(m_resInfo->canme);
    if (!m_resInfo->description.isNull())
        m_explainLabel->setText(m_resInfo->description);
    if (!m_resInfo->imgurl.isNull())
        setImageWithURL(m_resInfo->imgurl);
}
