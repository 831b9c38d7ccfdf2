/*
 * Fetches station lists and station songs over HTTP, and turns the replies into the class
 * dictionary the screens read and the queue the player plays. Each request carries a message text
 * that comes back with its reply or error, and didReceiveData and netError choose the handling by
 * it. List replies pass through storeStationList before the delegate hears of them; song replies
 * go straight to the player. The request flags, the lists and the error text share m_lock, which
 * is not recursive, so the methods decide under it and send, post or call the delegate after
 * releasing it.
 */
#include "onlinelist/RadioData.h"

#include "catalogue/CatalogueJson.h"
#include "platform/Singleton.h"

#include "catalogue/RadioProtocol.h"
#include "library/DataPersistenceFactory.h"
#include "onlinelist/RadioDataDelegate.h"
#include "onlinelist/RadioPlayer.h"
#include "onlinelist/RadioReporter.h"
#include "onlinelist/RecentRadioStore.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/httpthread.h"

const QString RadioData::kAllClass = QStringLiteral("全部");
const QString RadioData::kRecentClass = QStringLiteral("最近");

namespace {

// The next four texts are job messages, not addresses. The last is a prefix: the station id is
// appended to it, so no other message may start with it.
const QString kRadioList = QStringLiteral("radiolist");
const QString kVivirRadioList = QStringLiteral("vivirRadiolist");
const QString kRecommendRadioList = QStringLiteral("recommendRadioList");
const QString kCasualReceive = QStringLiteral("CASUAL_RECEIVE");
const QString kDataError = QStringLiteral("服务数据错误");
constexpr int kSongsPerRequest = 8;
constexpr qint32 kRadioPageID = 8;

std::mutex g_radioHooksLock;
std::shared_ptr<RadioPlayer> g_player;
std::shared_ptr<RadioReporter> g_radioReporter;

// May be null, so callers test it. The copy taken under the lock keeps the player alive if another
// is installed during the call.
std::shared_ptr<RadioPlayer> player()
{
    std::lock_guard lock(g_radioHooksLock);
    return g_player;
}

std::shared_ptr<RadioReporter> reporter()
{
    std::lock_guard lock(g_radioHooksLock);
    // Without an installed reporter a fresh one that does nothing is returned, so callers need no
    // null test.
    return g_radioReporter ? g_radioReporter : std::make_shared<RadioReporter>();
}

void post(const QString& name, bool onMain)
{
    // The name is captured by value because the post on the main thread may run after the caller
    // has returned.
    auto fn = [name] { platform::NotificationCenter::defaultCenter()->post(name); };
    onMain ? platform::performOnMain(fn) : fn();
}

} // namespace

std::shared_ptr<RadioData> RadioData::radioData() { return platform::Singleton<RadioData>::shared(&RadioData::start); }

std::shared_ptr<RadioData> RadioData::create()
{
    std::shared_ptr<RadioData> data(new RadioData);
    start(data);
    return data;
}

// Runs after construction because weak_from_this() is still empty inside the constructor; both
// radioData() and create() go through here.
void RadioData::start(const std::shared_ptr<RadioData>& data)
{
    data->observeNotifications();
    // Queued, not awaited: the start must not wait for the disk, and every later statement on the
    // table runs after this one.
    database()->runOnQueueLater(&RecentRadioStore::createRecentRadioTable);
}

void RadioData::reset() { platform::Singleton<RadioData>::reset(); }

void RadioData::setRadioPlayer(std::shared_ptr<RadioPlayer> p)
{
    std::lock_guard lock(g_radioHooksLock);
    g_player = std::move(p);
}

void RadioData::setReporter(std::shared_ptr<RadioReporter> r)
{
    std::lock_guard lock(g_radioHooksLock);
    g_radioReporter = std::move(r);
}

RadioData::RadioData()
    : m_httpQueue(std::make_unique<OperationQueue>())
{
}

RadioData::~RadioData() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

void RadioData::observeNotifications()
{
    const auto center = platform::NotificationCenter::defaultCenter();
    // The handlers hold only a weak pointer, so being registered does not keep the object alive,
    // and a notification that comes too late finds nothing to lock.
    std::weak_ptr<RadioData> weak = weak_from_this();
    center->addObserver(QStringLiteral("CASUAL_SONG_REQUEST"), this, [weak](auto&, auto&) {
        if (auto self = weak.lock())
            self->requestCasualSongs();
    });
    center->addObserver(QStringLiteral("saveRadioToDB_history"), this, [weak](auto&, const QVariantMap& info) {
        // A missing entry, or one of another type, gives a null station and is ignored below.
        auto radio = info.value(QStringLiteral("radio")).value<RadioInfoPtr>();
        auto self = weak.lock();
        if (self && radio)
            self->SelfSaveRadioHistory(radio);
    });
}

// --- Requests ---

void RadioData::send(const std::shared_ptr<httpthread>& job, const QString& message, bool newQueue)
{
    job->setUserAgent(QStringLiteral("Radio"));
    job->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    job->setMessgage(message);
    job->setHttpdelegate(shared_from_this());
    std::lock_guard lock(m_lock);
    // Song requests get a queue of their own, so they never wait behind older jobs.
    if (newQueue)
        m_httpQueue = std::make_unique<OperationQueue>();
    m_httpQueue->addOperation(job);
}

void RadioData::sendListRequest(const QString& url, const QString& message)
{
    send(httpthread::initGzipWithRequest(url), message, false);
}

void RadioData::requestRadioListForSRC()
{
    {
        // Test and set happen under one lock, so two threads cannot both send. The flag is cleared
        // by a station list reply or by a station list network error; until then further calls do
        // nothing.
        std::lock_guard lock(m_lock);
        if (m_isRequestForRadioListSrc)
            return;
        m_isRequestForRadioListSrc = true;
    }
    sendListRequest(RadioProtocol::radioListRequestSRCurl(), kRadioList);
}

// Uses the same message as the first request, so the reply runs through onStationList again, where
// m_isRequestForRadioListCdn tells the second round from the first.
void RadioData::requestRadioListForCDN() { sendListRequest(RadioProtocol::radioListRequestCDNURL(), kRadioList); }

void RadioData::requestVivirRadioList() { sendListRequest(RadioProtocol::radioListRequestSRCurl(), kVivirRadioList); }

void RadioData::requestRecommendRadioList()
{
    sendListRequest(RadioProtocol::RecommendRadioListRequestURL(), kRecommendRadioList);
}

void RadioData::requestCasualSongs()
{
    const RadioInfoPtr radio = curRadio();
    if (!radio)
        return;
    const QString body =
        RadioProtocol::radioSongsPostInfoIDStr(radio->radioIDStr, radio->type, radio->songOffset, kSongsPerRequest);
    // The station id travels in the message, so the songs are filed under the station they were
    // asked for even if curRadio has changed since. Station 12 gives "CASUAL_RECEIVE12", from
    // which onSongs cuts "12".
    send(httpthread::initWithRequestPostContent(RadioProtocol::radioSongsURLWithoutSrc(), body),
         kCasualReceive + radio->radioIDStr, true);
}

// --- Replies ---

void RadioData::didReceiveData(const QByteArray& data, const QString& message)
{
    if (message == kRadioList || message == kVivirRadioList)
        onStationList(message, data);
    else if (message == kRecommendRadioList)
        onRecommendList(data);
    else if (message.startsWith(kCasualReceive))
        onSongs(message, data);
}

// Stores in stages, and a later stage is reached only when the earlier check passes. The parsed
// reply replaces m_radioList even when it is null, the dictionary changes only with status 1, and
// the class list only when the station count matches.
bool RadioData::storeStationList(const QByteArray& data, bool unpack)
{
    std::shared_ptr<RadioListResponse> list =
        RadioProtocol::tokenRadioList(unpack ? CatalogueJson::unpacked(data) : data);
    // onStationList reads m_radioList right after this method returns, so this change has to be
    // done by then.
    platform::performOnMain(
        [this, list] {
            std::lock_guard lock(m_lock);
            m_radioList = list;
        },
        true);
    if (!list || list->status != 1)
        return false;
    const auto byClass = RadioProtocol::sortRadioByClassID(list->radios);
    platform::performOnMain(
        [this, byClass] {
            std::lock_guard lock(m_lock);
            m_allRadioDict = byClass.value_or(QMap<QString, QList<RadioInfoPtr>>());
        },
        true);
    // The reply states how many stations it should hold: with radiocount 50 and 48 stations read,
    // the list counts as unusable.
    if (list->radios.size() != list->radiocount)
        return false;
    // Classes keep the order of their first station. A station without a class name adds none, so
    // it is also missing from the "全部" list, which is built from these classes.
    QStringList classes;
    for (const RadioInfoPtr& radio : list->radios) {
        if (!radio->className.isEmpty() && !classes.contains(radio->className))
            classes.append(radio->className);
    }
    platform::performOnMain([this, classes] { setRadioClass(classes); }, true);
    std::lock_guard lock(m_lock);
    // A usable list is what sets the count of failed song requests back to 0; arriving songs leave
    // it as it is.
    m_retryTimes = 0;
    return true;
}

// Decides under the lock what follows from the reply, then acts without it. Example: a reply with
// status 1 but too few stations clears the first flag, sets the alternative flag and asks again;
// if the second reply is unusable too, the alternative flag is cleared and the delegate is told.
void RadioData::onStationList(const QString& message, const QByteArray& data)
{
    {
        std::lock_guard lock(m_lock);
        m_netErrReason.clear();
    }
    const bool usable = storeStationList(data, true);
    bool askAlternative = false;
    bool tellDelegate = false;
    {
        std::lock_guard lock(m_lock);
        const RadioListResponse* list = m_radioList.get();
        if (list && list->status == 1)
            m_isRequestForRadioListSrc = false;
        if (usable) {
            m_isRequestForRadioListCdn = false;
        } else {
            m_netErrReason = kDataError;
            // Still set only when the reply was unreadable or its status was not 1, since status 1
            // cleared it above. In that case the delegate is told at once, without an alternative
            // request.
            if (m_isRequestForRadioListSrc) {
                m_isRequestForRadioListSrc = false;
                tellDelegate = true;
            } else if (!m_isRequestForRadioListCdn) {
                // One request at the alternative address per unusable run, never more.
                m_isRequestForRadioListCdn = true;
                askAlternative = true;
            } else {
                m_isRequestForRadioListCdn = false;
                tellDelegate = true;
            }
        }
    }
    if (askAlternative) {
        // Returns before the monitor event, so the run is reported once, when the alternative
        // reply is in.
        requestRadioListForCDN();
        return;
    }
    if (tellDelegate)
        tellListError(true);
    if (usable)
        platform::performOnMain([self = shared_from_this()] { self->callDelegate(); });
    if (message == kRadioList)
        reporter()->sendRadioMonitor(usable ? 1 : 0);
}

// Fills the same list and dictionary as the full station list, but leaves the request flags alone
// and asks no alternative address.
void RadioData::onRecommendList(const QByteArray& data)
{
    const bool usable = storeStationList(data, true);
    if (usable) {
        platform::performOnMain([self = shared_from_this()] { self->callDelegate(); });
    } else {
        {
            std::lock_guard lock(m_lock);
            m_netErrReason = kDataError;
        }
        tellListError(false);
    }
    reporter()->sendRadioMonitor(usable ? 1 : 0);
}

void RadioData::tellListError(bool both)
{
    // Failures arrive on the jobs' threads; the delegates are screens, told on the main thread
    // as a list that arrives is.
    platform::performOnMain([self = shared_from_this(), both, reason = netErrReason()] {
        auto delegate = self->viewDelegate();
        if (!delegate)
            return;
        if (both)
            delegate->netRadioErr(reason);
        delegate->netRadioErr(self.get(), reason);
    });
}

void RadioData::callDelegate()
{
    if (auto delegate = viewDelegate()) {
        delegate->refreshRadio();
        delegate->refreshRadio(this);
    }
}

// Builds the list the screens show: classes A and B become "全部", A, B, "最近". With no classes only
// "最近" is added. It must stay last, because SelfSaveRadioHistory finds the recent list by that
// position.
void RadioData::setRadioClass(const QStringList& classes)
{
    std::lock_guard lock(m_lock);
    m_allRadioClass = classes;
    if (!classes.isEmpty()) {
        QList<RadioInfoPtr> all;
        for (const QString& name : classes)
            all.append(m_allRadioDict.value(name));
        m_allRadioDict.insert(kAllClass, all);
        m_allRadioClass.prepend(kAllClass);
    }
    m_allRadioDict.insert(kRecentClass, RecentRadioStore::recentlyRadios());
    m_allRadioClass.append(kRecentClass);
}

// Handles a song reply on the job's thread. Only the first entry of radioSongs is used, and status
// 1 without songs counts as a failure as well as posting "radio_songs_empty".
void RadioData::onSongs(const QString& message, const QByteArray& data)
{
    const QString listName = message.mid(kCasualReceive.size());
    {
        std::lock_guard lock(m_lock);
        m_netErrReason.clear();
    }
    const auto reply = RadioProtocol::radioSongResponse(data);
    QList<SongInfoPtr> songs;
    if (reply && reply->status == 1) {
        {
            std::lock_guard lock(m_lock);
            m_isRequestForRadioSongSrc = false;
        }
        if (!reply->radioSongs.isEmpty())
            songs = reply->radioSongs.first()->songs;
        if (songs.isEmpty())
            post(QStringLiteral("radio_songs_empty"), false);
    }
    const bool ok = !songs.isEmpty();
    if (ok) {
        for (const SongInfoPtr& song : songs)
            song->setFromPageID(kRadioPageID);
        // The station may be unknown by now, for instance after the dictionary was replaced; then
        // the icon is null and the name is just "电台".
        const RadioInfoPtr station = radioForId(listName);
        const QImage icon = station ? station->radioIcon : QImage();
        const QString name = QStringLiteral("%1电台").arg(station ? station->name : QString());
        auto p = player();
        // The queue has to exist before playFirstNewSong starts a song from it.
        if (p)
            p->buildRadioQueue(listName, songs, icon, name);
        post(QStringLiteral("play_mode_disable"), false);
        if (p)
            p->playFirstNewSong(listName, songs.first());
    }
    auto r = reporter();
    r->sendRadioFail(ok ? 1 : 2);
    if (!ok) {
        bool wasMarked = false;
        {
            std::lock_guard lock(m_lock);
            // Failures in a row alternate: the first finds no mark, sets it through
            // DoRadioSongRequestFail and returns without a monitor event; the second finds the
            // mark, clears it and reports 0. A status 1 reply has cleared the mark above, so an
            // empty one takes the first path.
            wasMarked = std::exchange(m_isRequestForRadioSongSrc, false);
        }
        if (!wasMarked) {
            DoRadioSongRequestFail();
            return;
        }
    }
    r->sendRadioMonitor(ok ? 1 : 0);
}

void RadioData::DoRadioSongRequestFail()
{
    {
        std::lock_guard lock(m_lock);
        if (m_isRequestForRadioSongSrc)
            return;
        m_isRequestForRadioSongSrc = true;
    }
    post(QStringLiteral("radio_song_request_fail"), true);
    // Offline failures are announced but not counted as retries.
    if (!ServiceEnvironment::instance()->isNetConnected())
        return;
    int before = 0;
    {
        std::lock_guard lock(m_lock);
        // Takes the count before raising it: the first two counted failures see 0 and 1, and the
        // third sees 2 and also posts "radio_songs_empty".
        before = m_retryTimes++;
    }
    if (before >= 2)
        post(QStringLiteral("radio_songs_empty"), true);
}

void RadioData::netError(const QString& error, const QString& message)
{
    const bool list = message == kRadioList || message == kVivirRadioList;
    // A recommended list that cannot be fetched is told as an unreadable one is: untold, the radio
    // page would wait for it for good, its loading tip taking no tap to ask again.
    const bool recommended = message == kRecommendRadioList;
    if (list || recommended) {
        {
            std::lock_guard lock(m_lock);
            m_netErrReason = error;
            // Lets requestRadioListForSRC send again after the failure.
            if (list)
                m_isRequestForRadioListSrc = false;
        }
        tellListError(list);
    }
    auto r = reporter();
    r->sendRadioFail(2);
    const bool connected = ServiceEnvironment::instance()->isNetConnected();
    // Only an offline song failure uses the alternating mark of onSongs; an online one just sends
    // the monitor event. Nothing is sent for the "vivirRadiolist" request.
    if (!connected && message.startsWith(kCasualReceive)) {
        bool wasMarked = false;
        {
            std::lock_guard lock(m_lock);
            wasMarked = std::exchange(m_isRequestForRadioSongSrc, false);
        }
        if (!wasMarked)
            DoRadioSongRequestFail();
    } else if (connected && message != kVivirRadioList) {
        r->sendRadioMonitor(0);
    }
}

// --- What the screens read ---

bool RadioData::hasRadioList() const
{
    std::lock_guard lock(m_lock);
    // Also true when the dictionary holds nothing but the recent class.
    return !m_allRadioDict.isEmpty();
}

QStringList RadioData::allRadioClass() const
{
    std::lock_guard lock(m_lock);
    return m_allRadioClass;
}

std::optional<QList<RadioInfoPtr>> RadioData::radiosForClass(const QString& className) const
{
    std::lock_guard lock(m_lock);
    if (!m_allRadioDict.contains(className))
        return std::nullopt;
    return m_allRadioDict.value(className);
}

int RadioData::radiosCountForClass(const QString& className) const
{
    // Gives 0 both for an unknown class and for an empty one; radiosForClass tells them apart.
    return int(radiosForClass(className).value_or(QList<RadioInfoPtr>()).size());
}

// Searches all classes, the recent one included, and returns the first match in the map's key
// order. An id that is not a whole number, such as an empty text, gives null.
RadioInfoPtr RadioData::radioForId(const QString& id) const
{
    bool ok = false;
    const int radioID = id.toInt(&ok);
    if (!ok)
        return nullptr;
    std::lock_guard lock(m_lock);
    for (const auto& radios : m_allRadioDict) {
        for (const RadioInfoPtr& radio : radios) {
            if (radio->radioID == radioID)
                return radio;
        }
    }
    return nullptr;
}

QImage RadioData::radioImage(const QString& id) const
{
    const RadioInfoPtr radio = radioForId(id);
    return radio ? radio->radioIcon : QImage();
}

// Looks in the last parsed reply rather than the dictionary, so a station known only from the
// recent list is not found, and nothing is found after an unreadable reply.
RadioInfoPtr RadioData::getRadioInfoAtRadioID(qint32 radioID) const
{
    std::lock_guard lock(m_lock);
    if (!m_radioList)
        return nullptr;
    for (const RadioInfoPtr& radio : m_radioList->radios) {
        if (radio->radioID == radioID)
            return radio;
    }
    return nullptr;
}

std::shared_ptr<RadioListResponse> RadioData::radioList() const
{
    std::lock_guard lock(m_lock);
    return m_radioList;
}

QString RadioData::netErrReason() const
{
    std::lock_guard lock(m_lock);
    return m_netErrReason;
}

RadioInfoPtr RadioData::curRadio() const
{
    std::lock_guard lock(m_lock);
    return m_curRadio;
}

void RadioData::setCurRadio(RadioInfoPtr radio)
{
    std::lock_guard lock(m_lock);
    m_curRadio = std::move(radio);
}

std::shared_ptr<RadioDataDelegate> RadioData::viewDelegate() const
{
    std::lock_guard lock(m_lock);
    return m_viewDelegate.lock();
}

void RadioData::setViewDelegate(const std::shared_ptr<RadioDataDelegate>& delegate)
{
    std::lock_guard lock(m_lock);
    m_viewDelegate = delegate;
}

int RadioData::retryTimes() const
{
    std::lock_guard lock(m_lock);
    return m_retryTimes;
}

// --- Recent stations ---

void RadioData::saveRadioToDB(const RadioInfoPtr& radio)
{
    if (!radio)
        return;
    RecentRadioStore::saveRadio(*radio);
    SelfSaveRadioHistory(radio);
    if (auto delegate = viewDelegate()) {
        delegate->refreshRecentlyRadio();
        delegate->refreshRecentlyRadio(this);
    }
}

QList<RadioInfoPtr> RadioData::recentlyRadios() const { return RecentRadioStore::recentlyRadios(); }

void RadioData::setRecentlyRaidos()
{
    // Read before locking, so m_lock is not held during the store's work.
    const QList<RadioInfoPtr> recent = recentlyRadios();
    std::lock_guard lock(m_lock);
    m_allRadioDict.insert(kRecentClass, recent);
}

// The station must not be null; both callers here check that.
void RadioData::SelfSaveRadioHistory(const RadioInfoPtr& radio)
{
    std::lock_guard lock(m_lock);
    // Before any class list is set there is no recent list to put the station in.
    if (m_allRadioClass.isEmpty())
        return;
    const QString key = m_allRadioClass.last();
    QList<RadioInfoPtr> recent = m_allRadioDict.value(key);
    // Removing the old entry first keeps a station from appearing twice: with A, B, C stored,
    // starting C gives C, A, B.
    recent.removeIf([&](const RadioInfoPtr& r) { return r->radioIDStr == radio->radioIDStr; });
    recent.prepend(radio);
    while (recent.size() > RecentRadioStore::kMaxStations)
        recent.removeLast();
    m_allRadioDict.insert(key, recent);
}
