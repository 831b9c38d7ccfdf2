/*
 * Declares the shared object through which other subsystems leave numbers and ask for reports. It
 * has to be owned by a shared_ptr, since timers and job handlers find their way back to it through
 * weak_from_this. Single numbers and flags are atomic and need no lock, while lists are copied in
 * and out under a mutex. Answers to reports come back through didReceiveData and netError, which
 * can change the gate state.
 */
#pragma once

#include "foundation/StatisticInfo.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <mutex>

// The name is enough for the unique_ptr below, because constructor and destructor are defined
// where the type is complete.
class StatisticJobQueue;

// The statistics manager: counters and timing samples from other subsystems, the once-per-
// process sampling decision, the readiness gate that holds most reports back until the service
// has sent its interface list, and the reports themselves (named reports, the numbered event
// log, crash reports), each one HTTP job on the manager's queue. Reports never block their
// caller. Texts taken from outside (titles, ids, search texts) are percent-escaped in queries
// and form bodies; signatures cover the values themselves. Any thread.
class StatisticMgr : public std::enable_shared_from_this<StatisticMgr> {
public:
    // The first call creates the manager and starts its network check. A manager made in another
    // way has no running check.
    static std::shared_ptr<StatisticMgr> statisticMgr();
    // Callers that still hold the old pointer keep a usable object, but its network check ends at
    // the next tick. A later statisticMgr call makes a new manager with counters at their initial
    // values.
    static void resetInstance();

    // Settles the sampling decision but schedules nothing, as the timer needs an object already
    // owned by a shared_ptr.
    StatisticMgr();
    ~StatisticMgr();
    StatisticMgr(const StatisticMgr&) = delete;
    StatisticMgr& operator=(const StatisticMgr&) = delete;

    // The reference is valid as long as the manager lives. Its values date from the manager's
    // construction; for the present network type, ask StatisticInfo::networkType.
    const StatisticInfo& statiInfo() const { return m_statiInfo; }

    // --- Gate and interface list ---
    bool IsStatiReady() const { return m_bReady; }
    // Opens or closes the gate by hand; a non-empty interface list opens it as well.
    void setStatiReady(bool ready) { m_bReady = ready; }
    bool isAlreadSendInterfaceRequest() const { return m_bAlreadySendInterfaceRequest; }
    // While this is true the network check asks for nothing. A failed job sets it back to false.
    void setAlreadSendInterfaceRequest(bool sent) { m_bAlreadySendInterfaceRequest = sent; }
    // The service defines no interface-list request: nothing is asked.
    void requestStatiInterfaces();
    // Runs on the thread that delivers the reply, so anything added here must be fit for use off
    // the main thread.
    void tokenStatiInterface(const QByteArray& data);
    // Returns a copy, so the caller can walk through it while another reply replaces the list.
    QMap<QString, QString> statiInterfaces() const;
    // Decided in the constructor, before other threads can reach the object, so a plain bool is
    // enough.
    bool isSamplingClinet() const { return m_bIsSamplingClient; }
    // The configured URL of key; null when the configuration has none.
    QString UrlWithKey(const QString& key) const;
    // One tick of the network check: asks for the interface list when connected and not ready.
    void networkCheckTick();

    // --- Replies ---
    void didReceiveData(const QByteArray& data, const QString& message);
    // Ignores both arguments: the tag of the failed job makes no difference.
    void netError(const QString& error, const QString& message);

    // --- Counters ---
    int lyricSearchFailCount() const { return m_lyricSearchFailCount; }
    // This and the setters below replace the value. Reading, adding one and setting is not one
    // atomic step: two threads that both read 4 both store 5, and one count is lost.
    void setLyricSearchFailCount(int v) { m_lyricSearchFailCount = v; }
    int lyricSearchTotalCount() const { return m_lyricSearchTotalCount; }
    void setLyricSearchTotalCount(int v) { m_lyricSearchTotalCount = v; }
    int lyricSearchNetFailCount() const { return m_lyricSearchNetFailCount; }
    void setLyricSearchNetFailCount(int v) { m_lyricSearchNetFailCount = v; }
    int requestDownTotalCount() const { return m_requestDownTotalCount; }
    void setRequestDownTotalCount(int v) { m_requestDownTotalCount = v; }
    int downFailCount() const { return m_downFailCount; }
    void setDownFailCount(int v) { m_downFailCount = v; }
    int webDownWifiCount() const { return m_webDownCountWifi; }
    void setWebDownWifiCount(int v) { m_webDownCountWifi = v; }
    int webDownNonWifiCount() const { return m_webDownCountNonWifi; }
    void setWebDownNonWifiCount(int v) { m_webDownCountNonWifi = v; }
    int webSlowWifiCount() const { return m_webSlowCountWifi; }
    void setWebSlowWifiCount(int v) { m_webSlowCountWifi = v; }
    int webSlowNonWifiCount() const { return m_webSlowCountNonWifi; }
    void setWebSlowNonWifiCount(int v) { m_webSlowCountNonWifi = v; }
    float webSlowThreshhold() const { return m_webSlowThreshold; }
    // Holds until the next interface list with a "netunhealth" entry, which overwrites it.
    void setWebSlowThreshhold(float v) { m_webSlowThreshold = v; }
    int searchFitCount() const { return m_searchFit; }
    void setSearchFit(int v) { m_searchFit = v; }
    int searchTotalForFit() const { return m_searchTotalForFit; }
    // Changes this total alone, although addSearchTotal raises it together with the two other
    // search totals.
    void setSearchTotalForFit(int v) { m_searchTotalForFit = v; }
    int effectiveSearchCount() const { return m_effectiveSearch; }
    void setEffectiveSearchCount(int v) { m_effectiveSearch = v; }
    int searchTotalForEffectSearch() const { return m_searchTotalForEffectSearch; }
    void setSearchTotalForEffect(int v) { m_searchTotalForEffectSearch = v; }
    int effectiveSearchPlayCount() const { return m_effectiveSearchPlay; }
    void setEffectiveSearchPlayCount(int v) { m_effectiveSearchPlay = v; }
    int searchTotalForEffectPlay() const { return m_searchTotalForEffectSearchPlay; }
    void setSearchTotalForEffectPlay(int v) { m_searchTotalForEffectSearchPlay = v; }
    bool isEsp() const { return m_isesp; }
    void setIsESP(bool v) { m_isesp = v; }
    bool hasCalculateEsp() const { return m_hascalculateEsp; }
    void setHascalculateEsp(bool v) { m_hascalculateEsp = v; }
    int lyricWebFailCount() const { return m_lyricsWebfailed; }
    void setLyricWebFailCount(int v) { m_lyricsWebfailed = v; }
    int lyricsRequestCount() const { return m_lyricsRequestCount; }
    void setLyricRequestCount(int v) { m_lyricsRequestCount = v; }
    int portraitWebFailedCount() const { return m_portraitWebfailed; }
    void setPortraitWebFailedCount(int v) { m_portraitWebfailed = v; }
    int portraitRequestCount() const { return m_portraitRequestCount; }
    // Leaves portraitContentRequestCount untouched, although addPortraitTotal raises both.
    void setPortraitRequestCount(int v) { m_portraitRequestCount = v; }
    int portraitContentFailedCount() const { return m_portraitContentfailed; }
    void setPortraitContentFailedCount(int v) { m_portraitContentfailed = v; }
    int portraitContentRequestCount() const { return m_portraitContentRequestCount; }
    void setPortraitContentRequestCount(int v) { m_portraitContentRequestCount = v; }
    int curPageClass() const { return m_curPageClass; }
    void setCurPageClass(int v) { m_curPageClass = v; }
    int songPageClass() const { return m_songPageClass; }
    void setSongPageClass(int v) { m_songPageClass = v; }
    void addSearchTotal(int n);
    void addPortraitTotal(int n);

    // --- Sample lists (each entry: element 0 is its key text) ---
    void addOnlinePlaySong(const QString& url);
    // Does nothing for a URL that addOnlinePlaySong has not listed.
    void onlineSongStopForBuffering(const QString& url);
    // Counts listings, not different songs: a URL taken out by a buffering stop counts again when
    // it is added again.
    int onlinePlaySongCount() const;
    int onlinePlaySongPauseForBufferCount() const;
    // Accepts several entries with the same key; they stay until removed or cleared.
    void addFirstBufferingCostInfo(const QVariantList& entry);
    // Returns a copy, or an empty list when the key is unknown, so test isEmpty before reading
    // elements.
    QVariantList firstBufferingCostInfo(const QString& key) const; // the newest
    // Compares whole entries, not keys. Pass the entry as the lookup returned it, since one
    // changed element means that nothing is removed.
    void removeFirstBufferingCostInfo(const QVariantList& entry);
    void clearFirstBufferingCostInfo();
    void addLyricCasheCostInfo(const QVariantList& entry);
    // As the oldest entry wins, a newer one with the same key stays hidden until the older is
    // removed.
    QVariantList lyricCasheCostInfo(const QString& key) const; // the oldest
    void removeLyricCasheCostInfo(const QVariantList& entry);
    void clearLyricCasheCostInfo();
    // To record a new value for a known key, remove its old entry first. An empty entry is
    // ignored.
    void addDownloadSpeedInfo(const QVariantList& entry); // keeps the first of a key
    QVariantList downloadSpeedInfo(const QString& key) const;
    void removeDownloadSpeedInfo(const QVariantList& entry);
    void clearDownloadSpeedInfo();

    // --- Named reports ---
    void sendInstallInfo();
    void sendStartUsing(int type);
    void sendUserCountStatis();
    void senduserActive();
    void sendActive();
    void sendLogin();
    bool sendTodayPlayInfo();
    bool sendAgoPlayInfo();
    bool sendTodayPlayInfo(int playCount, int completeCount, int localCount, double playTime);
    bool sendAgoPlayInfo(int playCount, int completeCount, int localCount, double playTime);
    void sendOnlineSongPlay(int classId, int duration);
    void sendOnlineListClick(int classId, const QString& title);
    void sendMvActive(bool isLocal);
    void sendMvActive();
    void sendImgLryicDown(int type);
    void sendKeySearch();
    void sendPerformance(int kind, int occurCount, int totalCount, const QString& extraInfo);
    void sendPerformance(int kind, int occurCount, int totalCount, const QString& extraInfo,
                         const QString& networkType);
    void sendPerformance();
    void sendUdidMapping();
    void sendUserLifeInfo(int type);
    void sendStatiWhenGotInterface();

    // --- Numbered events ---
    void sendUerLogin(const QString& userId);
    void sendLyricMatchFail();
    void sendLyricSearch(const QString& searchText);
    void sendDownFail();
    void sendSearchCost(int ms);
    void sendLyricCasheCost(int ms);
    void sendFirstBufferingTime(int ms);
    void sendOnlinePlayNeedStopForBuffering();
    void sendDownloadSpeed(int kbPerSecond);
    void sendKeySearchFail(int flag);
    void sendBillListFail(int flag);
    void sendRadioFail(int flag);
    void sendLyricServiceFail(int flag);
    void sendBillListGotTime(int ms);
    void sendRaidoGotTime(int ms);
    void sendLyricGotTime(int ms);
    void sendDownloadSpeedForHttp(int kbPerSecond);
    void sendPopWinStati(int choice);
    void sendVersionUpdatePopWinStati(bool refused);
    void sendPushNotificationStatic(int type, int id, const QString& title);
    void sendP2pStatistic(int avgp2p, int avgp2s, int avgp2sp, int avgsrc, int pervalidsrc, int perp2pdown,
                          int perduplicate);

    // --- Crash reports ---
    void sendCrashInfoHasingLog(int type);
    void sendCrashInfo(int type);

    // Whether the user-login event went out in this process.
    static bool alreadySentLoginSuccess();
    // Static, so it can be called without creating a manager and starting its timer.
    static void setAlreadySentLoginSuccess(bool sent);
    // Test support: the once-per-process user-active report may go again.
    static void resetUserActiveOnce();

    // Queues a prepared job under its tag.
    void addSendThread(const std::shared_ptr<class httpthread>& job, const QString& tag,
                       const QString& userAgentTag = QStringLiteral("Statistics"));

private:
    void configSamplingInfo();
    // Call it once per manager: a second call would start a second chain of ticks beside the
    // first.
    void startNetworkCheck();
    // Books a single tick; the tick itself books the next, so delayMs applies only to this one.
    void scheduleNetworkCheck(qint64 delayMs);
    // Asks whether the environment is in offline mode, whereas connected asks about the network
    // link.
    bool offlineGate() const;
    bool connected() const;
    // Queues a POST of body to url; false when url is empty.
    bool post(const QString& url, const QString& body, const QString& tag, bool whenOffline,
              const QString& userAgentTag = QStringLiteral("Statistics"));
    // Hands post a null body. An empty but non-null string there would send a POST instead.
    bool get(const QString& url, const QString& tag, bool whenOffline);
    // A GET event: gates checked by the caller; the "tno" URL followed by the query.
    void sendEvent(const QString& query, const QString& tag, bool whenOffline);
    QString userCountQuery(const QString& pathAndTemplate) const;
    bool sendPlayInfo(const QString& key, int num, int local, int complete, double seconds);
    bool sendPlayCountsSync(const QString& key, int num, int complete, int local, double seconds);
    void setInstallStatisticOnMainThread();
    void sendInstallAndStartOnMainUI();
    void sendPreviousPlayStatusOnManiUI();
    QString crashBody(int type) const;
    QString mvBody() const;
    // The GET events: one with a speed (108, 122), with a result flag (109 to 112), with a time
    // (104 to 106, 113 to 115).
    void speedEvent(int number, int kbPerSecond, const QString& tag);
    void flagEvent(int number, int flag, const QString& tag);
    void timeEvent(int number, int ms, const QString& tag, bool sampled);

    // Filled while the manager is constructed and not refreshed by the network check.
    StatisticInfo m_statiInfo;
    // Declared before the locks and lists and so destroyed after them. Job handlers that run late
    // do no harm to those, as their weak pointer no longer yields the manager.
    std::unique_ptr<StatisticJobQueue> m_threadQueue;
    // Mutable so that const getters can lock it. It is not recursive: a method that holds it must
    // not call another that takes it.
    mutable std::mutex m_listLock; // interface list and sample lists
    QMap<QString, QString> m_statiInterfaces;
    // New entries go to the end, so the order is that of arrival, which the oldest and newest
    // lookups depend on. Nothing here limits the length.
    QList<QVariantList> m_lyricCasheCost;
    QList<QVariantList> m_firstBufferingCost;
    // At most one entry per key, because addDownloadSpeedInfo looks for the key before it appends.
    QList<QVariantList> m_downloadSpeedInfo;
    // Guards the URL list and both of its counters, so that a change to the list and its count are
    // seen together. It is separate from m_listLock, and the methods that take one do not take the
    // other.
    mutable std::mutex m_onlineSongLock;
    // URLs counted as played whose playback has not yet been reported as stopped for buffering.
    QStringList m_onlinePlaySongs;
    int m_onlinePlaySongCount = 0;
    int m_onlinePlaySongPauseForBufferCount = 0;

    // Starts closed. It is atomic because replies arrive on a worker thread while callers test it
    // on their own.
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bAlreadySendInterfaceRequest{false};
    bool m_bIsSamplingClient = false;
    // Each number is atomic alone. Failures and totals read one after the other may come from
    // different moments, so a ratio of them is approximate while requests are running.
    std::atomic<int> m_lyricSearchFailCount{0}, m_lyricSearchTotalCount{0}, m_lyricSearchNetFailCount{0};
    std::atomic<int> m_requestDownTotalCount{0}, m_downFailCount{0};
    // Applies until an interface list brings its own threshold.
    std::atomic<float> m_webSlowThreshold{30.0f};
    std::atomic<int> m_webSlowCountWifi{0}, m_webDownCountWifi{0}, m_webSlowCountNonWifi{0}, m_webDownCountNonWifi{0};
    std::atomic<int> m_searchFit{0}, m_searchTotalForFit{0}, m_effectiveSearch{0}, m_searchTotalForEffectSearch{0};
    // The two flags start out opposite: the result is false, yet it is already marked as
    // calculated.
    std::atomic<bool> m_isesp{false}, m_hascalculateEsp{true};
    std::atomic<int> m_effectiveSearchPlay{0}, m_searchTotalForEffectSearchPlay{0};
    std::atomic<int> m_lyricsWebfailed{0}, m_lyricsRequestCount{0};
    std::atomic<int> m_portraitWebfailed{0}, m_portraitRequestCount{0}, m_portraitContentfailed{0},
        m_portraitContentRequestCount{0};
    std::atomic<int> m_curPageClass{0}, m_songPageClass{0};
    // Read by the timer callback before it works or books another tick, so setting it ends the
    // chain without cancelling the one still waiting.
    std::atomic<bool> m_stopped{false};
};
