/*
 * Connects the reporting hooks of lower layers to the statistics managers and takes them out
 * again. install() sets the hooks, the reporter objects and the play log observer on the calling
 * thread, then leaves the slow start-up work to a thread of its own. Small adapter classes forward
 * list, radio and older-list events to RealtimeMonitor, StatisticMgr and UserActionMgr.
 * uninstall() clears the hooks first, then resets managers, and removes the database callbacks
 * last.
 */
#include "playback/StatisticReporters.h"

#include "cloud/CloudMusicMenguData.h"
#include "foundation/MXCommonTools.h"
#include "foundation/StatisticInfo.h"
#include "library/DataPersistenceFactory.h"
#include "library/HDLocalSyncMgr.h"
#include "library/ResultSet.h"
#include "library/SongShareMgr.h"
#include "onlinelist/HDNetListData.h"
#include "onlinelist/NetListReporter.h"
#include "onlinelist/OlderListReporter.h"
#include "onlinelist/RadioData.h"
#include "onlinelist/RadioReporter.h"
#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayEndRecorder.h"
#include "playback/musicplayengine.h"
#include "settings/ConfigProtocol.h"
#include "settings/MXConfigure.h"
#include "settings/OfflineMgr.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/VersionUpdatePopWin.h"
#include "statistic/AccountRecordModel.h"
#include "statistic/AppCommonInfo.h"
#include "statistic/ErrorStatistic.h"
#include "statistic/FlowStatisticMgr.h"
#include "statistic/PlayMusicRecord.h"
#include "statistic/PlayStatisticMgr.h"
#include "statistic/RealtimeMonitor.h"
#include "statistic/StatisticDatabase.h"
#include "statistic/StatisticLog.h"
#include "statistic/StatisticMgr.h"
#include "statistic/UserActionMgr.h"
#include "statistic/UserActionStatistic.h"

#include <atomic>

namespace {

// Cleared by install() and set as the last step of the start-up thread; atomic because started()
// may read it from another thread.
std::atomic<bool> g_started{false};
constexpr int kConnectWaits = 30; // seconds
// Its address is the key: observePlayLog registers with it and uninstall() removes by it, so the
// value does not matter.
const int g_playLogOwner = 0; // groups the observers of this file

class ListReports : public NetListReporter {
public:
    void sendListMonitor(int successState) override
    {
        RealtimeMonitor::realtimeMonitor()->sendMonitor(22, successState, 0);
    }
    void sendBillListFail(int result) override { StatisticMgr::statisticMgr()->sendBillListFail(result); }
    void addKeySearchAction(const QString& keyword, const QString& result, qint32 costMs, qint32 searchType,
                            qint32 errorCode) override
    {
        // The keyword, result and cost reach the shared log through its setters, so they have to
        // be set before addKeySearchAction, which is given the type and the error code alone.
        const auto log = UserActionMgr::shareInstance();
        log->setM_keyword(keyword);
        log->setM_searchResult(result);
        log->setM_costTime(costMs);
        log->addKeySearchAction(quint32(searchType), quint32(errorCode));
    }
};

class RadioReports : public RadioReporter {
public:
    void sendRadioMonitor(int successState) override
    {
        RealtimeMonitor::realtimeMonitor()->sendMonitor(23, successState, 0);
    }
    void sendRadioFail(int result) override { StatisticMgr::statisticMgr()->sendRadioFail(result); }
};

class OlderListReports : public OlderListReporter {
public:
    // The loading overlay is asked for with the loading notices, the "MustBe" forms with the
    // reason "mustbe"; nothing shows them at present.
    void overlay(Overlay request) override
    {
        // ShowMustBe posts ADD_NETLOAD_VIEW with "mustbe" under "object"; a plain Remove posts
        // REMOVE_NETLOAD_VIEW with an empty map.
        const bool show = request == Overlay::Show || request == Overlay::ShowMustBe;
        QVariantMap info;
        if (request == Overlay::ShowMustBe || request == Overlay::RemoveMustBe)
            info.insert(QStringLiteral("object"), QStringLiteral("mustbe"));
        platform::NotificationCenter::defaultCenter()->post(
            show ? QStringLiteral("ADD_NETLOAD_VIEW") : QStringLiteral("REMOVE_NETLOAD_VIEW"), info);
    }
    void sendMonitor(int type, int successState, qint64 elapsedMs) override
    {
        // A negative time, such as -1, is reported as 0.
        RealtimeMonitor::realtimeMonitor()->sendMonitor(type, successState, elapsedMs < 0 ? 0 : qint32(elapsedMs));
    }
    void keySearchStarted(const QString&) override
    {
        const auto stats = StatisticMgr::statisticMgr();
        stats->sendKeySearch();
        stats->sendActive();
        stats->senduserActive();
    }
    void searchCost(qint64 ms) override { StatisticMgr::statisticMgr()->sendSearchCost(int(ms)); }
    void keySearchResult(int result) override { StatisticMgr::statisticMgr()->sendKeySearchFail(result); }
};

// One more of the day's user actions of the type.
void countUserAction(int type) { UserActionStatistic::userActionStatistic()->actionTimesIncrease(type); }

void installDatabase()
{
    // Each callback asks for dataPersistence() when it runs, so no connection is held from
    // install() on.
    StatisticDatabase::install({
        [](const QString& sql) { return DataPersistenceFactory::dataPersistence()->executeUpdate(sql); },
        [](const QString& sql) {
            const auto result = DataPersistenceFactory::dataPersistence()->executeQuery(sql);
            // A query without a result becomes an empty list, so the statistics code has no null
            // to handle.
            return result ? result->rows() : QList<QVariantMap>();
        },
        [](const std::function<void()>& steps) {
            // A statement that fails is left out, as one by one; the others are kept.
            return DataPersistenceFactory::dataPersistence()->runInTransaction([&steps](SqliteConnection&) {
                steps();
                // steps() returns no outcome, so the transaction is told of success whenever it
                // comes back.
                return true;
            });
        },
    });
}

// The play log of a song played past 20 s goes to the play log server, off the main thread.
void observePlayLog()
{
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("send_play_log"), &g_playLogOwner, [](const QString&, const QVariantMap& info) {
            // The notice carries the play log as a map under "object"; without it fromPlayLog gets
            // an empty map.
            const PlayMusicRecord record = PlayMusicRecord::fromPlayLog(info.value(QStringLiteral("object")).toMap());
            if (record.stream == 1)
                return;
            // The record is captured by value because the task may run after this handler has
            // returned.
            OperationQueue::dispatchGlobal([record] { AccountRecordModel().writePlayMusicRecord(record); });
        });
}

// Creates the managers, which may wait for the server configuration, on a thread of their own;
// then re-sends a crash text an earlier run could not send.
void startManagers()
{
    platform::AppThreads::start([] {
        StatisticMgr::statisticMgr()->requestStatiInterfaces();
        RealtimeMonitor::realtimeMonitor();
        UserActionStatistic::userActionStatistic();
        UserActionMgr::shareInstance()->setIsManualStart(true);
        // The start of the application, once the region is settled while connected (the network
        // manager knows after its first poll).
        const auto region = MXConfigure::ShareConfigure();
        // Sleeps at most 30 times for one second and stops as soon as a connection shows: with one
        // found at the third check, two seconds pass.
        for (int k = 0; k < kConnectWaits && !ServiceEnvironment::instance()->isNetConnected(); ++k)
            platform::Clock::shared()->sleepFor(1000);
        // Asked again because the loop also ends when its waits run out; without a connection the
        // region and the start report are skipped, but the crash text below is still tried.
        if (ServiceEnvironment::instance()->isNetConnected()) {
            region->MakeChinaUserFlag();
            // Has to come between the request and the reading of chinaUserFlag(), which may not be
            // settled before the first answer.
            region->waitForFirstAnswer();
            if (region->chinaUserFlag() == MXConfigure::Inside)
                RealtimeMonitor::realtimeMonitor()->sendMonitor(14, 1, 0);
        }
        const QString content = ConfigProtocol::getErrocontent();
        const QString name = ConfigProtocol::getErroName();
        // Both parts are needed; a text without a name, or the reverse, is not sent.
        if (!content.isEmpty() && !name.isEmpty())
            ErrorStatistic().sendtErr(content, name);
        // Set last, so it also turns true when no connection came, once the waits have run out.
        g_started = true;
    });
}

} // namespace

bool StatisticReporters::started() { return g_started; }

void StatisticReporters::install()
{
    // Cleared before the thread starts, so a second install() does not show the end of an earlier
    // run.
    g_started = false;
    StatisticInfo::initChannelCode();
    // Goes in before the managers below are made, and uninstall() takes it out after its resets,
    // so the callbacks are in place while they start and stop.
    installDatabase();
    // Set before the manager is made on the next line, so the manager has its source from the
    // start.
    PlayStatisticMgr::setIsPlayOnlineSource([] { return musicplayengine::CreateSingleton()->IsPlayOnline(); });
    PlayStatisticMgr::shareInstance();
    StatisticInfo::setPlayCountsSource([] {
        // Looks at the manager as it is now; when there is none, the default counts are returned.
        const auto play = PlayStatisticMgr::current();
        if (!play)
            return StatisticInfo::PlayCounts{};
        return StatisticInfo::PlayCounts{play->playSongCount(), play->localPlaySongCount(),
                                         play->completePlaySongCount(), play->totalPlayTime()};
    });
    // The download paths count their bytes only into a counter made here.
    FlowStatisticMgr::shareInstance();
    // Made before the automatic login, so that it hears "user_login" of every login of the run.
    AppCommonInfo::appCommonInfo();
    PlayEndRecorder::install();
    HDNetListData::shareNetListData()->setReporter(std::make_shared<ListReports>());
    RadioData::setReporter(std::make_shared<RadioReports>());
    OlderListReporter::install(std::make_shared<OlderListReports>());
    // Sets sendMonitor alone and leaves the rest of the hooks as they are.
    CloudMusicMenguData::CloudMusicMenu()->editHooks([](CloudListHooks& hooks) {
        hooks.sendMonitor = [](int type, int state, int parameter) { RealtimeMonitor::report(type, state, parameter); };
    });
    SongShareMgr::setActionCounter(&countUserAction);
    OfflineMgr::setActionCounter(&countUserAction);
    installImportRecorder();
    VersionUpdatePopWin::setReportHook(
        [](bool refused) { StatisticMgr::statisticMgr()->sendVersionUpdatePopWinStati(refused); });
    observePlayLog();
    // Comes last, so the hooks are in place before the start-up thread begins.
    startManagers();
}

void StatisticReporters::installImportRecorder()
{
    // The log is looked up when an import reports, so putting this hook in place makes no
    // UserActionMgr.
    HDLocalSyncMgr::setImportActionRecorder([] { UserActionMgr::shareInstance()->iPodSynchroAction(); });
}

void StatisticReporters::uninstall()
{
    // Goes first, so later play log notices start no new write while the rest is taken down.
    platform::NotificationCenter::defaultCenter()->removeObserver(&g_playLogOwner);
    PlayEndRecorder::uninstall();
    if (const auto registry = HDNetListData::shareNetListData())
        registry->setReporter(nullptr);
    RadioData::setReporter(nullptr);
    OlderListReporter::install(nullptr);
    CloudMusicMenguData::CloudMusicMenu()->editHooks([](CloudListHooks& hooks) { hooks.sendMonitor = nullptr; });
    SongShareMgr::setActionCounter(nullptr);
    OfflineMgr::setActionCounter(nullptr);
    HDLocalSyncMgr::setImportActionRecorder(nullptr);
    VersionUpdatePopWin::setReportHook(nullptr);
    PlayStatisticMgr::setIsPlayOnlineSource(nullptr);
    StatisticInfo::setPlayCountsSource(nullptr);
    // The managers go after the hooks: a hook still in place could call shareInstance() and ask
    // for a manager again.
    PlayStatisticMgr::resetInstance();
    FlowStatisticMgr::resetInstance();
    UserActionMgr::resetInstance();
    StatisticMgr::resetInstance();
    // An empty set, put in after the resets above so that the callbacks are still there while the
    // managers go.
    StatisticDatabase::install({});
}
