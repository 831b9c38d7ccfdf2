/*
 * Fetches singer introductions and head images and the user's own head image, keeps them, and
 * announces them. A singer request leaves as a queued job whose message tag says what was asked;
 * didReceiveData reads the tag and passes the bytes to the matching handler. An image already in
 * the folder skips the network and joins the same announcing step. The user's image takes a
 * separate, blocking path. Maps, bytes and delegates share m_lock, which is released before
 * notices are posted or delegates called.
 */
#include "onlinelist/SingerMessageViewHeadImageData.h"

#include "platform/Singleton.h"

#include "catalogue/CatalogueJson.h"
#include "catalogue/NetListProtocol.h"
#include "catalogue/PlainURLReader.h"
#include "catalogue/SingerImageProtocol.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/PictureDecoder.h"
#include "foundation/fileengine.h"
#include "onlinelist/SingerHeadImageDelegate.h"
#include "onlinelist/UserHeadImageDelegate.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "settings/HttpRequest.h"
#include "settings/OperationQueue.h"
#include "settings/httpthread.h"

#include <QVariantList>

namespace {

// Both prefixes end up in a job's message with the singer name behind them, and didReceiveData
// splits them again: "getSingerImageRespond_Abc" yields "Abc".
const QString kMessagePrefix = QStringLiteral("getSingerMessageRespond_");
const QString kImagePrefix = QStringLiteral("getSingerImageRespond_");
const QString kGetSuccess = QStringLiteral("singerheadimage_get_success");

// Guards only the static bytes below, which belong to no instance and so cannot use m_lock.
std::mutex g_headImageLock;
QByteArray g_headImageData;

void postNotice(const QString& name, const QVariantMap& info = {})
{
    platform::NotificationCenter::defaultCenter()->post(name, info);
}

} // namespace

std::shared_ptr<SingerMessageViewHeadImageData> SingerMessageViewHeadImageData::getHeadImageDataInstance()
{
    return platform::Singleton<SingerMessageViewHeadImageData>::shared();
}

void SingerMessageViewHeadImageData::reset()
{
    platform::Singleton<SingerMessageViewHeadImageData>::reset();
    // The static bytes outlive the instance, so they have to be cleared separately.
    setHeadImageData(QByteArray());
}

QByteArray SingerMessageViewHeadImageData::headImageData()
{
    std::lock_guard lock(g_headImageLock);
    return g_headImageData;
}

void SingerMessageViewHeadImageData::setHeadImageData(const QByteArray& data)
{
    std::lock_guard lock(g_headImageLock);
    g_headImageData = data;
}

SingerMessageViewHeadImageData::SingerMessageViewHeadImageData()
    : m_singerHeadData("")
    , m_userHeadData("")
{
}

SingerMessageViewHeadImageData::~SingerMessageViewHeadImageData() = default;

QString SingerMessageViewHeadImageData::cacheFileName(const QString& singerName)
{
    // Lower-casing comes last and covers the inserted name, so "ABC" and "abc" share the file
    // "singername_abc.jpg".
    return QStringLiteral("singername_%1.jpg").arg(singerName).toLower();
}

QString SingerMessageViewHeadImageData::singerMessageURL() { return NetListProtocol::singerURL(); }

QString SingerMessageViewHeadImageData::requestURL(const QString& singerId)
{
    return singerMessageURL()
        + QStringLiteral("?cmd=102&singerid=%1").arg(OAURLEncodingAdditions::utf8Encoding(singerId));
}

QString SingerMessageViewHeadImageData::getSingeMessageStr(const QString& singerName) const
{
    std::lock_guard lock(m_lock);
    return m_singerMessagesDict.value(singerName);
}

QString SingerMessageViewHeadImageData::singerImageUrl(const QString& singerName) const
{
    std::lock_guard lock(m_lock);
    // The key is lower-cased here just as loadSingerImage does when inserting; the two must stay
    // alike or lookups miss.
    return m_singerImageUrlDict.value(singerName.toLower());
}

QByteArray SingerMessageViewHeadImageData::getSingerHeadImageData() const
{
    std::lock_guard lock(m_lock);
    return m_singerHeadData;
}

void SingerMessageViewHeadImageData::setSingerHeadImageData()
{
    std::lock_guard lock(m_lock);
    m_singerHeadData = QByteArray();
}

QByteArray SingerMessageViewHeadImageData::getUserHeadImageData() const
{
    std::lock_guard lock(m_lock);
    return m_userHeadData;
}

void SingerMessageViewHeadImageData::setDelegate(const std::shared_ptr<SingerHeadImageDelegate>& d)
{
    std::lock_guard lock(m_lock);
    m_delegate = d;
}

void SingerMessageViewHeadImageData::setUserImagedelegate(const std::shared_ptr<UserHeadImageDelegate>& d)
{
    std::lock_guard lock(m_lock);
    m_userImagedelegate = d;
}

void SingerMessageViewHeadImageData::queueJob(const QString& url, const QString& userAgent, const QString& message,
                                              qint64 maxBytes)
{
    auto job = httpthread::initGzipWithRequest(url);
    job->setMaxResponseBytes(maxBytes);
    job->setUserAgent(userAgent);
    job->setMessgage(message);
    // shared_from_this needs the object to be owned by a shared_ptr already, so this cannot run
    // from the constructor.
    job->setHttpdelegate(shared_from_this());
    // Every request gets a queue of its own; a dropped queue still starts what it holds.
    auto queue = std::make_unique<OperationQueue>();
    queue->addOperation(job);
    // Taken only after the job is queued: a reply that arrives at once needs m_lock in its
    // handler.
    std::lock_guard lock(m_lock);
    m_httpQueue = std::move(queue);
}

void SingerMessageViewHeadImageData::loadSingerMessage(const QString& singerId, const QString& singerName)
{
    // The name serves only to complete the tag, since the introduction is filed under the name in
    // the reply. An empty name leaves the bare prefix, and didReceiveData then drops the reply.
    queueJob(requestURL(singerId), QStringLiteral("Artist"), kMessagePrefix + singerName,
             CatalogueJson::kMaxReplyBytes);
}

void SingerMessageViewHeadImageData::loadSingerImage(const QString& singerName)
{
    // Read once: what is checked is what is announced, whatever took the file's place meanwhile.
    const QByteArray kept = fileengine::readDataFromImagePath(cacheFileName(singerName));
    // A kept file that is no picture counts as missing, so the image is fetched again.
    if (PictureDecoder::isPicture(kept)) {
        announceSingerImage(singerName, kept);
        return;
    }
    const QString lookup = SingerImageProtocol::requestURL(singerName, singerName);
    const auto reply = CatalogueJson::parseObject(PlainURLReader::read(lookup, CatalogueJson::kMaxReplyBytes));
    // An unreadable or empty reply, a status other than 1 or a missing url ends the load silently:
    // no address is stored and no notice posted.
    if (!reply || reply->isEmpty() || CatalogueJson::intValue(*reply, "status") != 1
        || !reply->contains(QStringLiteral("url")))
        return;
    const QString url = CatalogueJson::text(*reply, "url");
    {
        // The scope ends before queueJob, which locks the same non-recursive mutex. Storing the
        // address first also means singerImageUrl can answer by the time the image is announced.
        std::lock_guard lock(m_lock);
        m_singerImageUrlDict.insert(singerName.toLower(), url);
    }
    queueJob(url, QStringLiteral("AsyncImage"), kImagePrefix + singerName, PictureDecoder::kMaxBytes);
}

void SingerMessageViewHeadImageData::loadSingerImages()
{
    // g_singerIndexImageUrl is never set, so there is never a new image to fetch: the older entry
    // only tells its delegate.
    platform::performOnMain([self = shared_from_this()] { self->updateSingerImage(QVariant()); }, true);
}

void SingerMessageViewHeadImageData::didReceiveData(const QByteArray& data, const QString& message)
{
    if (data.isEmpty())
        return;
    // The size test demands at least one character after the prefix, so a tag without a singer
    // name is ignored.
    if (message.startsWith(kMessagePrefix) && message.size() > kMessagePrefix.size())
        onIntroduction(data);
    else if (message.startsWith(kImagePrefix) && message.size() > kImagePrefix.size())
        onSingerImage(message.mid(kImagePrefix.size()), data);
}

// A failed request changes nothing that is stored and posts no notice, so listeners cannot wait
// for an answer to each load.
void SingerMessageViewHeadImageData::netError(const QString&, const QString&) {}

void SingerMessageViewHeadImageData::onIntroduction(const QByteArray& data)
{
    const auto reply = CatalogueJson::parseObject(data);
    if (!reply || CatalogueJson::intValue(*reply, "status") != 1)
        return;
    if (!reply->contains(QStringLiteral("description")) || !reply->contains(QStringLiteral("singer")))
        return;
    {
        // Locked only for the insert; an observer of the notice below may call getSingeMessageStr,
        // which takes the same lock.
        std::lock_guard lock(m_lock);
        m_singerMessagesDict.insert(CatalogueJson::text(*reply, "singer"), CatalogueJson::text(*reply, "description"));
    }
    postNotice(kGetSuccess);
}

void SingerMessageViewHeadImageData::onSingerImage(const QString& name, const QByteArray& data)
{
    // Checked before the write, so that an error page never lands in the folder under the singer's
    // name.
    if (!PictureDecoder::isPicture(data))
        return;
    fileengine::writeFileToImagePath(data, cacheFileName(name));
    announceSingerImage(name, data);
}

void SingerMessageViewHeadImageData::announceSingerImage(const QString& name, const QByteArray& bytes)
{
    {
        std::lock_guard lock(m_lock);
        m_singerHeadData = bytes;
    }
    // This notice carries no payload and goes out on the current thread, after the bytes are
    // stored, so an observer can read them with getSingerHeadImageData.
    postNotice(kGetSuccess);
    const QVariantMap info{
        {QStringLiteral("object"), QVariant::fromValue(static_cast<void*>(this))},
        {QStringLiteral("searchreasult__key_notification"), QVariantList{name, bytes}},
    };
    // Posted: nothing follows it here, and a search result's picture is read on a job of
    // AppThreads, which may not wait for the main thread.
    platform::performOnMainUnlessClosed(
        [self = shared_from_this(), info] { self->postSingerImageDataOnMina(info); });
}

void SingerMessageViewHeadImageData::postSingerImageDataOnMina(const QVariantMap& info)
{
    postNotice(QStringLiteral("searchreasult__notification"), info);
}

void SingerMessageViewHeadImageData::startDownloadUsrHeadImage(const QString& address)
{
    {
        // Both copies of the old image go before the address is looked at, so an empty address
        // simply clears the user's image.
        std::lock_guard lock(m_lock);
        m_userHeadData = QByteArray();
    }
    setHeadImageData(QByteArray());
    if (address.isEmpty())
        return;

    m_finished = false;
    auto request = HttpRequest::create(address);
    request->setIsNeedCheckIP(false);
    request->setCarriesPicture();
    request->startSynchronous();
    // Marks the end of the transfer, not success: the reply is checked and stored only afterwards.
    m_finished = true;

    const int status = request->responseStatusCode();
    const QByteArray bytes = request->responseData();
    // A failure, an error page or a body that is no picture leaves the user's image empty.
    if (request->failed() || status < 200 || status >= 300 || !PictureDecoder::isPicture(bytes))
        return;
    // Kept for the whole run in a buffer of its own: the picture fetches count the reply as held
    // while anything shares its buffer, and would fetch one picture fewer at a time for good.
    const QByteArray kept(bytes.constData(), bytes.size());
    {
        std::lock_guard lock(m_lock);
        m_userHeadData = kept;
    }
    setHeadImageData(kept);
    fileengine::writeFileToImagePath(bytes, QStringLiteral("userImage.pic"));
    platform::performOnMain([self = shared_from_this()] { self->userImageToMain(); });
}

void SingerMessageViewHeadImageData::cancelDownload()
{
    // Only the singer delegate is forgotten. Running transfers go on, their notices are still
    // posted, and the user image delegate stays set.
    std::lock_guard lock(m_lock);
    m_delegate.reset();
}

void SingerMessageViewHeadImageData::userImageToMain()
{
    postNotice(QStringLiteral("updata_user_headimage"));
    std::shared_ptr<UserHeadImageDelegate> delegate;
    {
        std::lock_guard lock(m_lock);
        // The strong reference keeps the delegate alive through the call, which is made unlocked
        // so that it may call back into this object.
        delegate = m_userImagedelegate.lock();
    }
    if (delegate)
        delegate->respondGetUserHeadImageSuccess();
}

void SingerMessageViewHeadImageData::updateSingerImage(const QVariant& object)
{
    std::shared_ptr<SingerHeadImageDelegate> delegate;
    {
        std::lock_guard lock(m_lock);
        delegate = m_delegate.lock();
    }
    // A delegate that has gone or was dropped by cancelDownload is skipped.
    if (delegate)
        delegate->respondGetSingerHeadImageSuccess(object);
}
