/*
 * Fetches the singer list of the current class, parses it and keeps it by class id. HttpAllrip()
 * asks the CDN address; when that request fails or its reply is unusable, fail() repeats it at the
 * origin address, and a failure there is told to the delegate. Replies are parsed on the main
 * thread, while the class id, lists, delegate and request flag are guarded by one lock.
 */
#include "onlinelist/HDSingerListData.h"

#include "catalogue/CatalogueJson.h"
#include "catalogue/NetListProtocol.h"
#include "onlinelist/OnlineListLog.h"
#include "onlinelist/TellDelegateOnMain.h"
#include "platform/MainThread.h"
#include "platform/Singleton.h"
#include "settings/OperationQueue.h"
#include "settings/httpthread.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kSingerPath = QStringLiteral("/new/app/i/singer.php");
const QString kBadReply = QStringLiteral("网络请求出错");

QString query(const QString& classId) { return QStringLiteral("?cmd=108&classid=%1&size=150").arg(classId); }

} // namespace

std::shared_ptr<HDSingerListData> HDSingerListData::initNewSingerListsData()
{
    return platform::Singleton<HDSingerListData>::shared();
}

void HDSingerListData::reset() { platform::Singleton<HDSingerListData>::reset(); }

void HDSingerListData::setCurrentClassIdStr(const QString& classId)
{
    std::lock_guard lock(m_lock);
    m_currentClassId = classId;
}

QString HDSingerListData::currentClassId() const
{
    std::lock_guard lock(m_lock);
    return m_currentClassId;
}

std::shared_ptr<HDSingerListResponer> HDSingerListData::getAllRip() const
{
    std::lock_guard lock(m_lock);
    // Null when no list has been kept for the current class yet.
    return m_allrip.value(m_currentClassId);
}

void HDSingerListData::setDelegate(const std::shared_ptr<HDSingerListDelegate>& delegate)
{
    std::lock_guard lock(m_lock);
    m_delegate = delegate;
}

std::shared_ptr<HDSingerListDelegate> HDSingerListData::delegate() const
{
    std::lock_guard lock(m_lock);
    // The delegate is held weakly, so this is null once it is gone; otherwise the returned pointer
    // keeps it alive during the call.
    return m_delegate.lock();
}

QString HDSingerListData::requestURL() const
{
    return NetListProtocol::cdnBaseURL(QStringLiteral("singerlib"), kSingerPath) + query(currentClassId());
}

QString HDSingerListData::requestForCDNURL() const
{
    // This is the origin address, used by send(false); requestURL() gives the CDN one.
    return NetListProtocol::originBaseURL(QStringLiteral("singerlib"), kSingerPath) + query(currentClassId());
}

void HDSingerListData::HttpAllrip() { send(true); }

void HDSingerListData::HttpAllripForCDN() { send(false); }

void HDSingerListData::send(bool cdn)
{
    auto job = httpthread::initGzipWithRequest(cdn ? requestURL() : requestForCDNURL());
    job->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    if (cdn)
        job->setUserAgent(QStringLiteral("Artist"));
    // The class id travels with the job and comes back as the message, by which didReceiveData()
    // knows which class the answer is for.
    job->setMessgage(currentClassId());
    job->setHttpdelegate(shared_from_this());
    // Taken only now because requestURL(), requestForCDNURL() and currentClassId() above lock
    // m_lock themselves.
    std::lock_guard lock(m_lock);
    m_httpQueue = std::make_unique<OperationQueue>();
    // Set before the job is queued, so a job that fails at once already finds the right flag in
    // fail().
    m_isRequestForCDN = cdn;
    m_httpQueue->addOperation(job);
}

void HDSingerListData::didReceiveData(const QByteArray& data, const QString& message)
{
    // An answer for a class the user has left is not kept.
    if (message != currentClassId())
        return;
    // The id is captured with the data, so the list is stored under the class it was asked for
    // even if the user changes class before this runs. The captured pointer keeps the object alive
    // until then.
    platform::performOnMain([self = shared_from_this(), message, data] { self->onReceiveData(message, data); }, true);
}

void HDSingerListData::onReceiveData(const QString& classId, const QByteArray& data)
{
    std::shared_ptr<HDSingerListResponer> list =
        data.isEmpty() ? nullptr : tokenNewSingerListCommend(CatalogueJson::unpacked(data));
    if (!list) {
        qCWarning(lcOnlineList) << "singer list of class" << classId << "is unusable";
        // An unusable reply is treated like a failed request, so one from the CDN still leads to a
        // try at the origin.
        fail(kBadReply);
        return;
    }
    {
        // The block frees the lock before delegate() takes it again and before the delegate runs,
        // which may call getAllRip().
        std::lock_guard lock(m_lock);
        m_isRequestForCDN = false;
        m_allrip.insert(classId, list);
    }
    if (auto d = delegate())
        d->DataRe(list);
}

void HDSingerListData::netError(const QString& error, const QString&)
{
    qCWarning(lcOnlineList) << "singer list request failed:" << error;
    fail(error);
}

void HDSingerListData::fail(const QString& error)
{
    bool cdn = false;
    {
        // The flag is copied and the lock released first, since send() locks it again.
        std::lock_guard lock(m_lock);
        cdn = m_isRequestForCDN;
    }
    if (cdn) {
        // This clears the flag, so a second failure goes to the delegate instead of starting
        // another round.
        HttpAllripForCDN();
        return;
    }
    tellDelegateOnMain(shared_from_this(),
                       [error](HDSingerListDelegate& d) { d.GetNewSingerListDataErrReWithErrString(error); });
}

std::shared_ptr<HDSingerListResponer> HDSingerListData::tokenNewSingerListCommend(const QByteArray& data)
{
    if (data.isEmpty())
        return nullptr;
    const std::optional<QJsonObject> reply = CatalogueJson::parseObject(data);
    // Any status but 1 makes the reply unusable, so the stats of a returned list are 1.
    if (!reply || reply->isEmpty() || CatalogueJson::intValue(*reply, "status") != 1)
        return nullptr;
    const QJsonObject& root = *reply;
    auto list = std::make_shared<HDSingerListResponer>();
    list->stats = qint32(CatalogueJson::intValue(root, "status"));
    // A missing "data" gives an empty array, and so a list without sections, which still counts as
    // a usable reply.
    const QJsonArray sections = root.value(QStringLiteral("data")).toArray();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const QJsonObject section = sections.at(i).toObject();
        QString title = CatalogueJson::text(section, "title");
        // Only the first section's title is shortened; the same title further down is kept whole.
        if (i == 0 && title == QStringLiteral("热门"))
            title = QStringLiteral("热");
        QList<std::shared_ptr<HDSingerInfo>> singers;
        for (const QJsonValue& v : section.value(QStringLiteral("subsinger")).toArray()) {
            const QJsonObject o = v.toObject();
            auto singer = std::make_shared<HDSingerInfo>();
            singer->singerName = CatalogueJson::text(o, "singer");
            singer->singerId = CatalogueJson::text(o, "singerid");
            singer->singerSongCount = CatalogueJson::text(o, "songcount");
            singer->singerAlbumCount = CatalogueJson::text(o, "albumcount");
            singer->imgURL = CatalogueJson::text(o, "imgurl");
            singers.append(singer);
        }
        // Both lists grow once per section, even one without singers, so the same index in each
        // refers to the same section.
        list->titleArry.append(title);
        list->sectionSingerInfoArry.append(singers);
    }
    return list;
}
