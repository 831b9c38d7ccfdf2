/*
 * Loads a catalogue level by level, keeps the loaded lists in a map by cid, and signals results
 * through flags and a weakly held delegate. A request is answered from the map when its list holds
 * something; otherwise it becomes an address and a tag, and the tag comes back with the reply so
 * that storeReply knows the level and cid. isStartNetList is the gate: a request raises it, and
 * didReceiveData, netError or an answer from the map lowers it. m_lock is not recursive, so code
 * holding it must not call a method that takes it.
 */
#include "onlinelist/RazOdezoListData.h"

#include "catalogue/CatalogueJson.h"
#include "platform/Singleton.h"

#include "catalogue/CatalogueConfig.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "onlinelist/NetSearchListData.h"
#include "onlinelist/OlderListAddress.h"
#include "onlinelist/OlderListReporter.h"
#include "onlinelist/RazOdezoListDataDelegate.h"
#include "onlinelist/RazOdezoListParser.h"
#include "onlinelist/TellDelegateOnMain.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "settings/OperationQueue.h"
#include "settings/httpthread.h"

const QString RazOdezoListData::kMainKey = QStringLiteral("mainyeku");

std::atomic<bool> RazOdezoListData::isStartNetList{false};
std::atomic<bool> RazOdezoListData::isNetErro{false};
std::atomic<bool> RazOdezoListData::isMenuCallBack{false};
std::atomic<bool> RazOdezoListData::isListCallBack{false};
std::atomic<bool> RazOdezoListData::isMidCallBack{false};
std::atomic<bool> RazOdezoListData::isInfoCallBack{false};

namespace {

// Tags sent with a request and handed back with its reply. The top tag is compared whole; the
// others are prefixes followed by the raw cid, as in "midlistid_|_12". storeReply takes the first
// prefix that fits, so no prefix may be the start of another.
const QString kTopTag = QStringLiteral("list");
const QString kListTag = QStringLiteral("listid_|_");
const QString kSingerTag = QStringLiteral("singerlist_|_");
const QString kMidSingerTag = QStringLiteral("midsingerlist_|_");
const QString kMidListTag = QStringLiteral("midlistid_|_");
const QString kInfoTag = QStringLiteral("infolistid_|_");
const QString kSingerListName = QStringLiteral("歌手列表");
// These sizes are also written into the addresses as pagesize=10 and pagesize=20. Change both
// places together, or levelRequest computes a page that skips or repeats entries.
constexpr int kEntriesPerPage = 10;
constexpr int kSongsPerPage = 20;
constexpr int kListMonitor = 22;

enum Text {
    kListID,
    kListName,
    kMidListID,
    kMidListName,
    kMidListPath,
    kInfoID,
    kMidInfoName,
    kMidInfoPath,
    kTextCount
};
std::mutex g_textLock;
QString g_texts[kTextCount];

QString text(Text which)
{
    // A slot never set, or cleared by reset(), holds a null string; the caller gets a non-null
    // empty one instead.
    std::lock_guard lock(g_textLock);
    return g_texts[which].isNull() ? QStringLiteral("") : g_texts[which];
}

void setText(Text which, const QString& value)
{
    std::lock_guard lock(g_textLock);
    g_texts[which] = value.isNull() ? QStringLiteral("") : value;
}

QString esc(const QString& value) { return OAURLEncodingAdditions::utf8Encoding(value); }

QString channel() { return esc(CatalogueConfig::channelFlag()); }

void overlay(OlderListReporter::Overlay request) { OlderListReporter::current()->overlay(request); }

} // namespace

std::shared_ptr<RazOdezoListData> RazOdezoListData::initWith()
{
    return platform::Singleton<RazOdezoListData>::shared();
}

void RazOdezoListData::reset()
{
    platform::Singleton<RazOdezoListData>::reset();
    for (auto* flag : {&isStartNetList, &isNetErro, &isMenuCallBack, &isListCallBack, &isMidCallBack, &isInfoCallBack})
        *flag = false;
    std::lock_guard lock(g_textLock);
    for (QString& t : g_texts)
        t = QString();
}

RazOdezoListData::RazOdezoListData()
    : m_httpQueue(std::make_unique<OperationQueue>())
{
}

// --- Addresses ---

QString RazOdezoListData::BillListRequestURL() { return OlderListAddress::forKey(QStringLiteral("billlist")); }

QString RazOdezoListData::songlistRequestURL() { return OlderListAddress::forKey(QStringLiteral("songlist")); }

QString RazOdezoListData::singerlistRequestURL() { return OlderListAddress::forKey(QStringLiteral("singerlist")); }

QString RazOdezoListData::singerimgRequestURL() { return OlderListAddress::forKey(QStringLiteral("singerimg")); }

// --- Requests ---

void RazOdezoListData::HttpReNetList()
{
    // Lowered before anything else, so that a screen reading the flags can't take an earlier
    // result for this request's.
    isMenuCallBack = false;
    isNetErro = false;
    // A held top list is answered without touching the gate, even while a level request runs. Only
    // this path calls NetListViewReData; a top list from the network raises isMenuCallBack alone.
    if (billList(kMainKey)) {
        isMenuCallBack = true;
        tellDelegateOnMain(shared_from_this(), [](RazOdezoListDataDelegate& d) { d.NetListViewReData(); });
        overlay(OlderListReporter::Overlay::Remove);
        return;
    }
    // The exchange lets one caller turn the gate from false to true. Testing and setting in two
    // steps would let two threads pass together.
    bool idle = false;
    if (!isStartNetList.compare_exchange_strong(idle, true))
        return;
    overlay(OlderListReporter::Overlay::ShowMustBe);
    send(QStringLiteral("%1?cmd=100&cid=-1&channel=%2&page=1&pagesize=10").arg(BillListRequestURL(), channel()),
         kTopTag);
}

void RazOdezoListData::HttpReRazOdezoList(const NetListInfoPtr& info, bool isMore)
{
    levelRequest(Level::Second, info, isMore);
}

void RazOdezoListData::HttpReMidRazOdezoList(const NetListInfoPtr& info, bool isMore)
{
    levelRequest(Level::Middle, info, isMore);
}

void RazOdezoListData::HttpReRazOdezoListInfo(const NetListInfoPtr& info, bool isMore)
{
    levelRequest(Level::Songs, info, isMore);
}

std::atomic<bool>& RazOdezoListData::readyFlag(Level level)
{
    switch (level) {
    case Level::Second: return isListCallBack;
    case Level::Middle: return isMidCallBack;
    case Level::Songs: break;
    }
    return isInfoCallBack;
}

// Shared path of the three level requests: note the entry, pass the gate, then serve from memory
// or ask for a page. A request dropped at the gate has already lowered its ready flag and become
// the one that a null entry repeats.
void RazOdezoListData::levelRequest(Level level, NetListInfoPtr info, bool isMore)
{
    std::atomic<bool>& ready = readyFlag(level);
    ready = false;
    isNetErro = false;
    {
        std::lock_guard lock(m_lock);
        if (info) {
            m_lastnetlistinfo = info;
            m_lastismore = isMore;
        } else {
            // Before a first request this is the empty entry made with the loader, so info is not
            // null from here on.
            info = m_lastnetlistinfo;
            isMore = m_lastismore;
        }
    }
    bool idle = false;
    if (!isStartNetList.compare_exchange_strong(idle, true))
        return;

    int page = 1;
    if (!isMore) {
        if (level == Level::Songs)
            setMyNewMusicList(info->cid, info->cname, info->imgurl);
        if (serveHeld(level, *info)) {
            // No reply will come to lower the gate, so it is lowered here.
            isStartNetList = false;
            ready = true;
            overlay(OlderListReporter::Overlay::Remove);
            return;
        }
        // Filed empty before the reply comes. storeReply copies it, which is how the entry and its
        // cnum reach the finished list; the parser does not set info.
        auto list = std::make_shared<BillLists>();
        list->ccount = info->cnum;
        list->info = info;
        std::lock_guard lock(m_lock);
        m_billlists.insert(info->cid, list);
    } else {
        // Rounds the held count up to whole pages and asks for the next. With 10 per page, 20 held
        // give 29 / 10 + 1 = 3, 25 give 34 / 10 + 1 = 4, and none give 9 / 10 + 1 = 1.
        const int perPage = level == Level::Songs ? kSongsPerPage : kEntriesPerPage;
        // A partly filled page counts as one.
        page = (heldCount(level, info->cid) + perPage - 1) / perPage + 1;
    }
    overlay(OlderListReporter::Overlay::ShowMustBe);
    if (level == Level::Songs) {
        std::lock_guard lock(m_lock);
        m_statiDate = platform::Clock::shared()->nowMs();
    }
    const Request r = requestFor(level, *info, page);
    send(r.url, r.message);
}

// The tag carries the unescaped cid, because storeReply uses what follows the prefix as the map
// key.
RazOdezoListData::Request RazOdezoListData::requestFor(Level level, const NetListInfo& info, int page)
{
    // Every value goes in with one arg() call: an escaped value holds "%" sequences that a
    // further arg() would take for its own markers.
    const QString cid = esc(info.cid);
    const QString listQuery = QStringLiteral("%1?cmd=100&cid=%2&channel=%3&page=%4&pagesize=10");
    switch (level) {
    case Level::Second: {
        const bool singers = info.cname == kSingerListName;
        const QString base = singers ? singerlistRequestURL() : BillListRequestURL();
        return {listQuery.arg(base, cid, channel(), QString::number(page)),
                (singers ? kSingerTag : kListTag) + info.cid};
    }
    case Level::Middle:
        // For singer entries the parser keeps the negated type as the cid, and negating again
        // restores it: type 3 is held as cid -3 and sent as type=3. A cid that is no number is
        // sent as 0.
        if (info.stype == 2) {
            return {QStringLiteral("%1?cmd=103&type=%2&page=%3&pagesize=10")
                        .arg(singerlistRequestURL(), QString::number(-info.cid.toLongLong()), QString::number(page)),
                    kMidSingerTag + info.cid};
        }
        return {listQuery.arg(BillListRequestURL(), cid, channel(), QString::number(page)), kMidListTag + info.cid};
    case Level::Songs: break;
    }
    QString url;
    // A singer's songs come from a keyword search on the name, not from a cid. The search address
    // is joined with "&", so it must already carry a query.
    if (info.stype == 2) {
        url = QStringLiteral("%1&keyword=%2&pagesize=20&page=%3")
                  .arg(NetSearchListData::searchKeyURL(), esc(info.cname), QString::number(page));
    } else if (page == 1) {
        url = QStringLiteral("%1?cmd=101&cid=%2&page=1&pagesize=20").arg(songlistRequestURL(), cid);
    } else {
        url = QStringLiteral("%1?cmd=101&cid=%2&channel=%3&page=%4&pagesize=20")
                  .arg(BillListRequestURL(), cid, channel(), QString::number(page));
    }
    return {url, kInfoTag + info.cid};
}

bool RazOdezoListData::serveHeld(Level level, const NetListInfo& info)
{
    // An empty list does not count as held. After a failed first page the one filed by
    // levelRequest is still in the map, and this check sends the next request to the network. For
    // Songs only songs count, so a list holding just entries is fetched too.
    if (heldCount(level, info.cid) == 0)
        return false;
    setLast(level, billList(info.cid));
    return true;
}

int RazOdezoListData::heldCount(Level level, const QString& cid) const
{
    const BillListsPtr held = billList(cid);
    if (!held)
        return 0;
    return int(level == Level::Songs ? held->songinfos.size() : held->infos.size());
}

// Passes the loader on through shared_from_this, so it must be owned by a shared_ptr, as initWith
// provides. The job is fully set up before it is queued, since it could start at once.
void RazOdezoListData::send(const QString& url, const QString& message)
{
    auto job = httpthread::initGzipWithRequest(url);
    job->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    job->setMessgage(message);
    job->setHttpdelegate(shared_from_this());
    std::lock_guard lock(m_lock);
    m_httpQueue->addOperation(job);
}

// --- Replies ---

void RazOdezoListData::didReceiveData(const QByteArray& data, const QString& message)
{
    // Stored before the gate goes down: a request for more let in earlier would count the old
    // entries and ask for the same page twice.
    storeReply(message, data);
    isStartNetList = false;
    overlay(OlderListReporter::Overlay::Remove);
    if (!data.isEmpty())
        OlderListReporter::current()->sendMonitor(kListMonitor, 1, -1);
}

void RazOdezoListData::storeReply(const QString& message, const QByteArray& data)
{
    using Kind = RazOdezoListParser::Kind;
    struct Route {
        const QString& prefix;
        Kind kind;
        Level level;
    };
    const Route routes[] = {
        {kListTag, Kind::BillList, Level::Second},    {kSingerTag, Kind::SingerList, Level::Second},
        {kMidListTag, Kind::BillList, Level::Middle}, {kMidSingerTag, Kind::MidSingerList, Level::Middle},
        {kInfoTag, Kind::SongList, Level::Songs},
    };
    QString error;
    if (message == kTopTag) {
        auto top = std::make_shared<BillLists>();
        const bool parsed = RazOdezoListParser::parse(Kind::BillList, data, *top, &error);
        {
            std::lock_guard lock(m_lock);
            // A top reply empties the map even when it can't be parsed, so lists of the lower
            // levels are loaded afresh. After a failed parse kMainKey is absent and the next
            // HttpReNetList goes to the network.
            m_billlists.clear();
            if (parsed)
                m_billlists.insert(kMainKey, top);
        }
        if (parsed && hasDelegate())
            isMenuCallBack = true;
    }
    for (const Route& route : routes) {
        if (!message.startsWith(route.prefix))
            continue;
        const QString cid = message.mid(route.prefix.size());
        // Brings the earlier pages, so that the parser's appends put page 2 behind page 1. Null
        // when a top reply has emptied the map since the request; a new list is then started.
        const BillListsPtr held = billList(cid);
        // Parsed into a copy, so that readers never see a list half filled.
        auto list = held ? std::make_shared<BillLists>(*held) : std::make_shared<BillLists>();
        if (RazOdezoListParser::parse(route.kind, data, *list, &error)) {
            {
                std::lock_guard lock(m_lock);
                m_billlists.insert(cid, list);
            }
            setLast(route.level, list);
            // Raised last, when the map and the level's last list both hold the new page, so a
            // screen that sees the flag finds the data. A failed parse leaves it down.
            readyFlag(route.level) = true;
        }
        break;
    }
    // The parser sets this text only for a bill list with status 0. The test is for null, so an
    // empty but non-null error is still told.
    if (!error.isNull())
        tellError(error);
}

void RazOdezoListData::netError(const QString& error, const QString& message)
{
    Q_UNUSED(message);
    isStartNetList = false;
    tellError(error);
    overlay(OlderListReporter::Overlay::RemoveMustBe);
    isNetErro = true;
    const auto reporter = OlderListReporter::current();
    // A failure while the device is offline sends no monitor record.
    if (reporter->connectedToNetwork())
        reporter->sendMonitor(kListMonitor, 0, -1);
}

void RazOdezoListData::tellError(const QString& error)
{
    // The text is captured by value, because the call can run after the caller's string is gone.
    tellDelegateOnMain(shared_from_this(), [error](RazOdezoListDataDelegate& d) { d.RazOdezoErr(error); });
}

// --- What the screens read ---

BillListsPtr RazOdezoListData::billList(const QString& key) const
{
    std::lock_guard lock(m_lock);
    // value() gives a null pointer for an unknown key without inserting one, unlike operator[].
    // The returned pointer keeps its list alive when the map is cleared.
    return m_billlists.value(key);
}

void RazOdezoListData::setLast(Level level, const BillListsPtr& list)
{
    std::lock_guard lock(m_lock);
    (level == Level::Second       ? m_razOdezoListLast
         : level == Level::Middle ? m_netMidListLast
                                  : m_netListInfoLast) = list;
}

// Gives the list as of now. A later page arrives as a new list object, so a screen must ask again
// to see it; the two getters below work alike.
BillListsPtr RazOdezoListData::razOdezoListLast() const
{
    std::lock_guard lock(m_lock);
    return m_razOdezoListLast;
}

BillListsPtr RazOdezoListData::netMidListLast() const
{
    std::lock_guard lock(m_lock);
    return m_netMidListLast;
}

BillListsPtr RazOdezoListData::netListInfoLast() const
{
    std::lock_guard lock(m_lock);
    return m_netListInfoLast;
}

// Copies the list noted by setMyNewMusicList over the current one. With id 5 current and 7 noted,
// isTheSameList is false until this runs and true afterwards. Before either is set the fields are
// empty and compare equal.
void RazOdezoListData::setMusicAllValue()
{
    std::lock_guard lock(m_lock);
    m_musicListName = m_myNewMusicListName;
    m_musicListId = m_myNewMusicListId;
    m_musicListPath = m_myNewMusicListPath;
}

bool RazOdezoListData::isTheSameList() const
{
    std::lock_guard lock(m_lock);
    return m_musicListName == m_myNewMusicListName && m_musicListId == m_myNewMusicListId
        && m_musicListPath == m_myNewMusicListPath;
}

QString RazOdezoListData::musicListId() const
{
    std::lock_guard lock(m_lock);
    return m_musicListId;
}

QString RazOdezoListData::myNewMusicListId() const
{
    std::lock_guard lock(m_lock);
    return m_myNewMusicListId;
}

QString RazOdezoListData::myNewMusicListName() const
{
    std::lock_guard lock(m_lock);
    return m_myNewMusicListName;
}

QString RazOdezoListData::myNewMusicListPath() const
{
    std::lock_guard lock(m_lock);
    return m_myNewMusicListPath;
}

// Sets the three fields under one lock, so isTheSameList and setMusicAllValue can't see the id of
// one list with the name of another.
void RazOdezoListData::setMyNewMusicList(const QString& id, const QString& name, const QString& path)
{
    std::lock_guard lock(m_lock);
    m_myNewMusicListId = id;
    m_myNewMusicListName = name;
    m_myNewMusicListPath = path;
}

std::shared_ptr<RazOdezoListDataDelegate> RazOdezoListData::delegate() const
{
    std::lock_guard lock(m_lock);
    return m_delegate.lock();
}

bool RazOdezoListData::hasDelegate() const
{
    std::lock_guard lock(m_lock);
    // expired() asks without making a strong pointer. Were a worker to hold the last one, the
    // screen would be destroyed on the worker's thread.
    return !m_delegate.expired();
}

void RazOdezoListData::setDelegate(const std::shared_ptr<RazOdezoListDataDelegate>& d)
{
    std::lock_guard lock(m_lock);
    m_delegate = d;
}

// --- Process-wide texts ---

QString RazOdezoListData::ListID() { return text(kListID); }
// Each setter locks for its own slot only, so an id and a name set one after the other can be read
// in between as a mixed pair.
void RazOdezoListData::setLIstID(const QString& t) { setText(kListID, t); }
QString RazOdezoListData::ListName() { return text(kListName); }
void RazOdezoListData::setListName(const QString& t) { setText(kListName, t); }
QString RazOdezoListData::MidListID() { return text(kMidListID); }
void RazOdezoListData::setMidListID(const QString& t) { setText(kMidListID, t); }
QString RazOdezoListData::MidListName() { return text(kMidListName); }
void RazOdezoListData::setMidListName(const QString& t) { setText(kMidListName, t); }
QString RazOdezoListData::MidListPath() { return text(kMidListPath); }
void RazOdezoListData::setMidListPath(const QString& t) { setText(kMidListPath, t); }
QString RazOdezoListData::InfoID() { return text(kInfoID); }
void RazOdezoListData::setInfoID(const QString& t) { setText(kInfoID, t); }
QString RazOdezoListData::MidInfoName() { return text(kMidInfoName); }
void RazOdezoListData::setMidInfoName(const QString& t) { setText(kMidInfoName, t); }
QString RazOdezoListData::MidInfoPath() { return text(kMidInfoPath); }
void RazOdezoListData::setMidInfoPath(const QString& t) { setText(kMidInfoPath, t); }
