#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

struct ActionSongInfo;
class StatisticJobQueue;
class UserActionRecord;

// The user action log: on a client that takes part in the sample, every action handed to it is
// rendered into a line and kept (bounded) until the uploader sends it. The uploader runs on the
// platform clock, first 70 s after creation, then 40 s after each cycle: until the service has
// accepted this run's start action it sends that action alone and keeps the lines; afterwards it
// sends the lines in ordered, compressed batches, one request at a time, dropping a batch only
// once the service took it. A dead or slow host holds no thread: the next cycle finds the
// request still out and waits. Any thread.
class UserActionMgr : public std::enable_shared_from_this<UserActionMgr> {
public:
    static constexpr qint64 kFirstCycleMs = 70000;
    static constexpr qint64 kCycleMs = 40000;
    static constexpr int kBatchChars = 1536;
    // Compressed batches waiting for the service, at most this many bytes; the oldest give way.
    static constexpr qsizetype kMaxPendingBytes = 512 * 1024;

    static std::shared_ptr<UserActionMgr> shareInstance();
    // Stops the uploader and forgets the manager; for tests and exit.
    static void resetInstance();

    UserActionMgr();
    ~UserActionMgr();
    UserActionMgr(const UserActionMgr&) = delete;
    UserActionMgr& operator=(const UserActionMgr&) = delete;

    bool isNeedSave() const { return m_isSamplingClient; }
    bool isNeedSend() const { return m_isSamplingClient; }
    int sampleValue() const { return m_sampleValue; }
    QString statisticURL() const { return m_statisticURL; }

    // Renders the record and keeps its line.
    void codeAndSaveRecord(UserActionRecord& record);
    bool saveUserActionRecord(const UserActionRecord& record);
    // The record when this client takes part; otherwise nothing.
    void addUserActionRecord(UserActionRecord& record);
    QStringList allRecords() const;
    void clearAllRecords();

    void setIsManualStart(bool manual) { m_isManualStart = manual; }
    bool isManualStart() const { return m_isManualStart; }

    // The search context of the next keyword search record.
    void setM_keyword(const QString& keyword);
    QString keyword() const;
    void setM_searchResult(const QString& result);
    QString searchResult() const;
    void setM_costTime(int ms) { m_costTime = ms; }
    int costTime() const { return m_costTime; }

    void setM_addToType(int type) { m_addToType = type; }
    int addToType() const { return m_addToType; }
    void setM_deleteToType(int type) { m_deleteToType = type; }
    int deleteToType() const { return m_deleteToType; }
    void setM_mediaType(int type) { m_mediaType = type; }
    int mediaType() const { return m_mediaType; }
    void setM_ifmultiDownloadType(int type) { m_ifmultiDownloadType = type; }
    int ifmultiDownloadType() const { return m_ifmultiDownloadType; }
    void setM_cacheEndStatus(int status) { m_cacheEndStatus = status; }
    int cacheEndStatus() const { return m_cacheEndStatus; }
    void setM_cacheVerSpeed(int speed) { m_cacheVerSpeed = speed; }
    int cacheVerSpeed() const { return m_cacheVerSpeed; }
    void setM_qualityType(int type) { m_qualityType = type; }
    int qualityType() const { return m_qualityType; }

    // Add methods: one record per call on a client that takes part.
    void addSongPlayAction();
    void addPlayLaterAction();
    void addMorePlayLaterAction();
    void addAddToAction();
    void addSongCacheAction();
    void MultiDownloadAction();
    void addKeySearchAction(quint32 searchType, quint32 errorCode);
    void addMubixLoginAction(int loginType, int errorCode, bool isSuccess);
    void addMubixRegistAction(int errorCode, bool isSuccess, const QString& fromSource, int userId, int registType);
    void saveMVAction();
    void playMVAction();
    void iPodSynchroAction();
    // Called for every song added to the play queue; records nothing.
    void sendSongInfoToPlayAction(const ActionSongInfo* song, const QString& fromSource, int errorCode,
                                  const QString& errorMsg);
    void addPageSwitchAction();
    void addPageSwitchAction(const QString& preName, const QString& curName);
    void addSharePageSwitchAction();
    void addQuickPlayAction();
    void addQuickSearchAction();
    void addMoreSelectAction();
    void addSongDeleteAction();
    void addMoreSongDeleteAction();
    void addSongShareToAction();
    void addStartAllCacheAction();
    void addPauseAllCacheAction();
    void addDeleteOneCacheAction();
    void addMubixOffLineAction(bool opType, const QString& fromSource);
    void LetterIndexAction();
    void DownloadAction(int quality);
    void CollectListAction();
    void MultiRemoveAction();
    void SongRemoveAction();
    void PushSongPlayAction();
    void sendCollectWithSongInfo(const ActionSongInfo* song, const QString& fromSource, int errorCode,
                                 const QString& errorMsg, const QString& toCollect, bool isMyLike);
    void sendViewSingerInfoAction(const ActionSongInfo* song, const QString& fromSource, int errorCode);
    void sendClickAction(const QString& name, int errorCode, const QString& fromSource);

    // Page tracking (no caller yet).
    void setFrameName(const QString& name);
    void setPreFrameName(const QString& name);
    void setRadioFrameName(const QString& name);
    void setRadioPreFrameName(const QString& name);
    QString pageNameForPageID(int pageId) const;

    // Upload.
    // One cycle of the uploader; the clock runs it, tests may call it.
    void sendActionDataCycle();
    void sendStartAction();
    void setStartActionContent(const QString& content);
    QString startActionContent() const;
    void sendStartActionWhenAppRun();
    // Cuts the lines into batches and queues them for upload; false for no lines.
    bool uploadData(const QStringList& lines);
    bool isStartActionSendSuccess() const { return m_startAccepted; }
    qsizetype pendingBatches() const;
    // Whether a start action or a batch waits for the service's answer.
    bool isRequestOut() const;

    // The batch texts of lines: joined by "\r\n", cut once a batch is longer than kBatchChars.
    static QStringList batches(const QStringList& lines);
    // The request body of a compressed payload: the 23-byte header and the payload.
    static QByteArray frame(const QByteArray& payload);
    // GB 18030 text, compressed; empty when compression failed.
    static QByteArray payload(const QString& text);

private:
    void setSampleValue();
    void configSamplingInfo();
    void buildPageTable();
    void scheduleCycle(qint64 delayMs);
    // Sends the oldest waiting batch unless a request is out; under m_uploadLock.
    void sendNextBatchLocked();
    void post(const QByteArray& body, const QString& tag);
    void onReply(const QByteArray& data, const QString& tag);
    void onFailure(const QString& tag);
    template <typename Record> void addPlain();

    std::unique_ptr<StatisticJobQueue> m_threadQueue;
    int m_sampleValue = 10;
    bool m_isSamplingClient = false;
    QString m_statisticURL;
    QMap<QString, QString> m_pageNameMapTable;
    std::atomic<bool> m_isManualStart{false};
    std::atomic<int> m_addToType{0};
    std::atomic<int> m_deleteToType{0};
    std::atomic<int> m_mediaType{0};
    std::atomic<int> m_ifmultiDownloadType{0};
    std::atomic<int> m_cacheEndStatus{0};
    std::atomic<int> m_cacheVerSpeed{0};
    std::atomic<int> m_qualityType{0};
    std::atomic<int> m_costTime{0};

    mutable std::mutex m_textLock; // search context and page names
    QString m_keyword;
    QString m_searchResult;
    QString m_preFrameName;
    QString m_curFrameName;
    QString m_preRadioFrameName;
    QString m_curRadioFrameName;

    mutable std::mutex m_uploadLock;
    QString m_startActionContent;
    std::atomic<bool> m_startAccepted{false};
    bool m_startInFlight = false;
    bool m_batchInFlight = false;
    QList<QByteArray> m_pending; // framed batches, oldest first
    qsizetype m_pendingBytes = 0;
    quint64 m_cycleTimer = 0;
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_cycleRunning{false};
};
