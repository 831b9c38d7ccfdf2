/*
 * Runs the keyword search for songs and gathers the rows of one keyword at a time. seatchMusic
 * decides whether to start over, fetch a further page or just announce the rows already held;
 * request then queues a job whose SearchJobDelegate passes the result on only while its keyword is
 * current. didReceiveData appends the rows, netError reports a failure, and both tell the delegate
 * through tellDelegateOnMain. Lists, keyword and start time are used under m_lock, while isMore,
 * isSend and listdatapageindex are atomics outside the object. The object must be owned by a
 * shared_ptr, since the callbacks use shared_from_this.
 */
#include "onlinelist/NetSearchListData.h"

#include "platform/Singleton.h"

#include "catalogue/CatalogueJson.h"
#include "foundation/NumberUtil.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "library/BookMarkManager.h"
#include "onlinelist/NetSearchListDataDelegate.h"
#include "onlinelist/OlderListAddress.h"
#include "onlinelist/OlderListReporter.h"
#include "onlinelist/TellDelegateOnMain.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "settings/OperationQueue.h"
#include "settings/httpthread.h"

#include <QJsonArray>

#include <functional>

std::atomic<bool> NetSearchListData::isMore{false};
std::atomic<bool> NetSearchListData::isSend{false};
std::atomic<int> NetSearchListData::listdatapageindex{0};

namespace {

const QString kSearchTag = QStringLiteral("search");
constexpr int kSearchMonitor = 17;
constexpr qsizetype kDurationsCapacity = 50;

// SearchKey and setSearchKey take this lock around g_searchKey, which lies outside the object and
// so outside its m_lock.
std::mutex g_sharedLock;
QString g_searchKey;

// Hands one job's result on with the keyword generation that the job was sent for.
class SearchJobDelegate : public DownloadHelperDelegate {
public:
    SearchJobDelegate(std::weak_ptr<NetSearchListData> owner, std::function<bool()> current)
        : m_owner(std::move(owner))
        , m_current(std::move(current))
    {
    }
    void didReceiveData(const QByteArray& data, const QString& message) override
    {
        if (auto owner = live())
            owner->didReceiveData(data, message);
    }
    void netError(const QString& error, const QString& message) override
    {
        if (auto owner = live())
            owner->netError(error, message);
    }

private:
    std::shared_ptr<NetSearchListData> live() const
    {
        // Locking the owner first keeps it alive through the callback. A result for a vanished
        // owner or an outdated keyword is dropped silently.
        auto owner = m_owner.lock();
        return owner && m_current() ? owner : nullptr;
    }
    std::weak_ptr<NetSearchListData> m_owner;
    std::function<bool()> m_current;
};

SongInfoPtr songFrom(const QJsonObject& o)
{
    using J = CatalogueJson;
    auto song = std::make_shared<SongInfo>();
    song->setFileName(J::text(o, "filename"));
    song->setMusictitle(song->fileName());
    song->setFileSize(NumberUtil::byteSizeFromReply(J::intValue(o, "size")));
    song->setStrFileHash(J::text(o, "hash"));
    song->setOwnerCount(quint32(J::intValue(o, "ower")));
    song->setBitrate(quint16(J::intValue(o, "bitrate")));
    song->setFileExt(J::text(o, "extname"));
    song->setDuration(double(J::intValue(o, "timelength")));
    song->setIsnew(double(J::intValue(o, "isnew")));
    song->setStoreType(1);
    return song;
}

} // namespace

std::shared_ptr<NetSearchListData> NetSearchListData::initNetSearchListData()
{
    return platform::Singleton<NetSearchListData>::shared();
}

void NetSearchListData::reset()
{
    // The keyword and the three atomics live outside the instance, so dropping it alone would
    // carry the last search into the next one.
    platform::Singleton<NetSearchListData>::reset();
    g_searchKey = QString();
    isMore = false;
    isSend = false;
    listdatapageindex = 0;
}

QString NetSearchListData::searchKeyURL()
{
    // Already holds the first query parameter, which is why request joins the others with '&'.
    return OlderListAddress::forKey(QStringLiteral("songsinger")) + QStringLiteral("?cmd=300");
}

QString NetSearchListData::SearchKey()
{
    std::lock_guard lock(g_sharedLock);
    return g_searchKey.isNull() ? QStringLiteral("") : g_searchKey;
}

void NetSearchListData::setSearchKey(const QString& key)
{
    std::lock_guard lock(g_sharedLock);
    g_searchKey = key.isNull() ? QStringLiteral("") : key;
}

void NetSearchListData::seatchMusic(const QString& key, int pagesize, int page, int type)
{
    Q_UNUSED(type);
    // Comes before any decision, so it also runs for a repeated keyword and for further pages.
    BookMarkManager::AddBookMark(key);
    const QString keyword = key.isNull() ? QStringLiteral("") : key;
    const auto reporter = OlderListReporter::current();
    std::unique_lock lock(m_lock);
    m_HttpQueue = std::make_unique<OperationQueue>();
    // A new keyword starts over at page 1 whatever the page argument says: asking for page 3 of a
    // keyword not searched just before still requests page 1.
    if (keyword != m_key) {
        m_searchList.clear();
        m_songName.clear();
        m_hash.clear();
        m_durations.clear();
        m_durations.reserve(kDurationsCapacity);
        m_key = keyword;
        // Makes jobs queued for the previous keyword stale, so their late rows do not end up in
        // the list just cleared.
        ++m_keyGeneration;
        m_isSearch = false;
        m_keySearchStartTime = platform::Clock::shared()->nowMs();
        // request takes m_lock itself, so the lock is given up before the call.
        lock.unlock();
        reporter->overlay(OlderListReporter::Overlay::Show);
        listdatapageindex = 1;
        setSearchKey(keyword);
        reporter->keySearchStarted(keyword);
        request(keyword, pagesize, 1);
        return;
    }
    // With the same keyword and isMore false, nothing is sent. If the reply is already in, the
    // delegate is told again about the rows held; if not, the call does nothing and the pending
    // reply will tell it.
    if (!isMore) {
        const bool arrived = m_isSearch;
        lock.unlock();
        if (arrived) {
            tellDataRe();
            reporter->overlay(OlderListReporter::Overlay::RemoveMustBe);
        }
        return;
    }
    // A further page keeps the rows and the generation, so its reply is appended and an earlier
    // reply for this keyword still counts. The page number is the caller's, and listdatapageindex
    // is not changed.
    m_isSearch = false;
    m_keySearchStartTime = platform::Clock::shared()->nowMs();
    lock.unlock();
    reporter->overlay(OlderListReporter::Overlay::Show);
    reporter->keySearchStarted(keyword);
    request(keyword, pagesize, page);
}

void NetSearchListData::request(const QString& key, int pagesize, int page)
{
    // All values go into one arg call, which substitutes in a single pass. With chained calls, an
    // escape such as %2B in the encoded keyword could be taken for the place marker %2.
    const QString url = QStringLiteral("%1&keyword=%2&pagesize=%3&page=%4")
                            .arg(searchKeyURL(), OAURLEncodingAdditions::utf8Encoding(key), QString::number(pagesize),
                                 QString::number(page));
    auto job = httpthread::initWithRequest(url);
    job->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    job->setMessgage(kSearchTag);
    std::lock_guard lock(m_lock);
    // Read when the job is sent and captured by value, so the test below compares the keyword of
    // that moment with the current one.
    const quint64 generation = m_keyGeneration;
    std::weak_ptr<NetSearchListData> weak = weak_from_this();
    // The capture is weak, so a queued job does not keep the search object alive. The delegate is
    // set before addOperation, as the job may start as soon as it is queued.
    job->setHttpdelegate(std::make_shared<SearchJobDelegate>(weak, [weak, generation] {
        auto self = weak.lock();
        if (!self)
            return false;
        std::lock_guard current(self->m_lock);
        return self->m_keyGeneration == generation;
    }));
    m_HttpQueue->addOperation(job);
}

void NetSearchListData::didReceiveData(const QByteArray& data, const QString& message)
{
    Q_UNUSED(message);
    // A reply that does not parse is handled like one without rows: found stays empty and the
    // steps below still run.
    const std::optional<QJsonObject> reply = CatalogueJson::parseObject(CatalogueJson::unpacked(data));
    QList<SongInfoPtr> found;
    if (reply) {
        for (const QJsonValue& v : CatalogueJson::array(*reply, "data"))
            found.append(songFrom(v.toObject()));
    }
    // Taken before the block below because elapsedMs locks m_lock itself; the time includes
    // unpacking and parsing.
    const qint64 cost = elapsedMs();
    {
        std::lock_guard lock(m_lock);
        m_searchList.append(found);
        m_isSearch = true;
    }
    const auto reporter = OlderListReporter::current();
    reporter->searchCost(cost);
    reporter->sendMonitor(kSearchMonitor, 1, cost);
    reporter->keySearchResult(1);
    // True when this reply brought no rows, even if earlier pages did.
    isSend = found.isEmpty();
    tellDataRe();
    // Stops seatchMusic from sending again for the same keyword until isMore is set to true once
    // more.
    isMore = false;
    reporter->overlay(OlderListReporter::Overlay::Remove);
}

void NetSearchListData::netError(const QString& error, const QString& message)
{
    Q_UNUSED(message);
    // The error text is captured by value, since the call may run after this method has returned.
    // Rows already held are kept.
    tellDelegateOnMain(shared_from_this(),
                       [error](NetSearchListDataDelegate& d) { d.SearchListErrReWithErrString(error); });
    const auto reporter = OlderListReporter::current();
    reporter->overlay(OlderListReporter::Overlay::Remove);
    reporter->keySearchResult(2);
    // A failure while offline is not sent to the monitor, so the event counts only failures of a
    // connected device.
    if (reporter->connectedToNetwork())
        reporter->sendMonitor(kSearchMonitor, 0, elapsedMs());
}

void NetSearchListData::tellDataRe()
{
    tellDelegateOnMain(shared_from_this(), [](NetSearchListDataDelegate& d) { d.DataRe(); });
}

// Counts from the start of the latest search or further page, since each one sets the start time
// anew.
qint64 NetSearchListData::elapsedMs() const
{
    std::lock_guard lock(m_lock);
    return platform::Clock::shared()->nowMs() - m_keySearchStartTime;
}

QString NetSearchListData::getKey() const
{
    std::lock_guard lock(m_lock);
    return m_key;
}

// The list is a copy, so later pages do not change it, but its entries point to the same SongInfo
// objects.
QList<SongInfoPtr> NetSearchListData::searchList() const
{
    std::lock_guard lock(m_lock);
    return m_searchList;
}

QStringList NetSearchListData::gethash() const
{
    std::lock_guard lock(m_lock);
    return m_hash;
}

QStringList NetSearchListData::getsongname() const
{
    std::lock_guard lock(m_lock);
    return m_songName;
}

QList<double> NetSearchListData::getDurations() const
{
    std::lock_guard lock(m_lock);
    return m_durations;
}

// False from the moment a request starts until its reply arrives; a failure leaves it false.
bool NetSearchListData::isSearch() const
{
    std::lock_guard lock(m_lock);
    return m_isSearch;
}

// The delegate is held weakly: its owner must keep it alive, and this gives null once it is gone.
std::shared_ptr<NetSearchListDataDelegate> NetSearchListData::delegate() const
{
    std::lock_guard lock(m_lock);
    return m_delegate.lock();
}

void NetSearchListData::setDelegate(const std::shared_ptr<NetSearchListDataDelegate>& d)
{
    std::lock_guard lock(m_lock);
    m_delegate = d;
}
