#pragma once

#include "catalogue/RadioInfo.h"
#include "catalogue/RadioListResponse.h"
#include "platform/SharedInstance.h"
#include "settings/DownloadHelperDelegate.h"

#include <QImage>
#include <QMap>
#include <QMetaType>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class OperationQueue;
class RadioDataDelegate;
class RadioPlayer;
class RadioReporter;

using RadioInfoPtr = std::shared_ptr<RadioInfo>;
Q_DECLARE_METATYPE(RadioInfoPtr)

// The radio's data source: the station lists grouped by class (plus "全部", every station, and
// "最近", the recent stations), and the songs of the current station, 8 at a time. Arriving songs
// become the radio queue and the first new one plays (through the installed RadioPlayer). More
// songs are fetched when "CASUAL_SONG_REQUEST" is posted.
//
// Replies come on the HTTP jobs' threads; what the screens read (the list, the station
// dictionary, the class list) is changed on the main thread, the view delegate is told there, and
// the request state is kept under a lock. An unusable station list is asked once more from the alternative address, and no
// request is repeated beyond that. The delegate is not retained.
class RadioData : public DownloadHelperDelegate, public std::enable_shared_from_this<RadioData> {
public:
    static const QString kAllClass;    // "全部"
    static const QString kRecentClass; // "最近"

    // The shared object, created on first use.
    static std::shared_ptr<RadioData> radioData();
    // A new object that observes the notifications and prepares the recent-stations table.
    static std::shared_ptr<RadioData> create();
    // Drops the shared object; for tests.
    static void reset();

    // Where the songs of a station are played; none by default.
    static void setRadioPlayer(std::shared_ptr<RadioPlayer> player);
    static void setReporter(std::shared_ptr<RadioReporter> reporter);

    ~RadioData() override;

    // --- Requests ---
    void requestRadioListForSRC();
    void requestRadioListForCDN();
    void requestVivirRadioList();
    void requestRecommendRadioList();
    void requestCasualSongs();

    // --- What the screens read (main thread) ---
    bool hasRadioList() const;
    QStringList allRadioClass() const;
    int radioClassCount() const { return int(allRadioClass().size()); }
    // The stations of a class; nullopt for a class that is not in the dictionary.
    std::optional<QList<RadioInfoPtr>> radiosForClass(const QString& className) const;
    int radiosCountForClass(const QString& className) const;
    RadioInfoPtr radioForId(const QString& id) const;
    QImage radioImage(const QString& id) const;
    RadioInfoPtr getRadioInfoAtRadioID(qint32 radioID) const;
    std::shared_ptr<RadioListResponse> radioList() const;
    QString netErrReason() const;

    RadioInfoPtr curRadio() const;
    void setCurRadio(RadioInfoPtr radio);
    std::shared_ptr<RadioDataDelegate> viewDelegate() const;
    void setViewDelegate(const std::shared_ptr<RadioDataDelegate>& delegate);
    int retryTimes() const;

    // --- Recent stations ---
    // Saves a started station first in the table and the in-memory list, and tells the delegate.
    void saveRadioToDB(const RadioInfoPtr& radio);
    QList<RadioInfoPtr> recentlyRadios() const;
    void setRecentlyRaidos();
    void SelfSaveRadioHistory(const RadioInfoPtr& radio);

    // --- HTTP job callbacks ---
    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

    // A song request failed: tells the play bar every other time in a row.
    void DoRadioSongRequestFail();

private:
    friend class platform::SharedInstance<RadioData, RadioData>;
    RadioData();
    static void start(const std::shared_ptr<RadioData>& data);
    void observeNotifications();

    void send(const std::shared_ptr<class httpthread>& job, const QString& message, bool newQueue);
    void sendListRequest(const QString& url, const QString& message);
    void onStationList(const QString& message, const QByteArray& data);
    void onRecommendList(const QByteArray& data);
    // Parses and stores a station list; true when it is usable (status 1, every station sent).
    bool storeStationList(const QByteArray& data, bool unpack);
    void setRadioClass(const QStringList& classes);
    void onSongs(const QString& message, const QByteArray& data);
    void tellListError(bool both);
    void callDelegate();

    mutable std::mutex m_lock;
    std::unique_ptr<OperationQueue> m_httpQueue;
    QMap<QString, QList<RadioInfoPtr>> m_allRadioDict;
    QStringList m_allRadioClass;
    QString m_netErrReason;
    RadioInfoPtr m_curRadio;
    std::shared_ptr<RadioListResponse> m_radioList;
    std::weak_ptr<RadioDataDelegate> m_viewDelegate;
    int m_retryTimes = 0;
    bool m_isRequestForRadioListSrc = false;
    bool m_isRequestForRadioSongSrc = false;
    // The alternative full list was asked after an unusable reply; cleared by a usable one.
    bool m_isRequestForRadioListCdn = false;
};
