#include "screens/shell/AppDelegate.h"

#include "account/LoginFlags.h"
#include "account/UserLoginListData.h"
#include "account/UserOpBLL.h"
#include "catalogue/DownLoadUrlProtocol.h"
#include "cloud/AddAlertRecentData.h"
#include "cloud/CloudMusicMenguData.h"
#include "commonview/RootScreen.h"
#include "commonview/SecondTagViewHD.h"
#include "commonview/SkinManager.h"
#include "download/DownloadMgr.h"
#include "download/MVProxyServer.h"
#include "download/P2PMgr.h"
#include "foundation/StatisticInfo.h"
#include "foundation/fileengine.h"
#include "library/AppSongLists.h"
#include "library/DBVersionControl.h"
#include "library/DownloadFolderSongs.h"
#include "library/DataPersistenceFactory.h"
#include "library/HDLocalSyncMgr.h"
#include "library/HDitoolsMonitorData.h"
#include "library/LibraryFlags.h"
#include "library/SongShareMgr.h"
#include "library/SplashManager.h"
#include "onlinelist/HDNetListData.h"
#include "platform/AppBundle.h"
#include "platform/AppHome.h"
#include "platform/AppThreads.h"
#include "platform/AudioSession.h"
#include "platform/AudioSink.h"
#include "platform/AudioThread.h"
#include "platform/MainThread.h"
#include "platform/QuitSignal.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/SecretStore.h"
#include "playback/PlayEngine.h"
#include "playback/PlaybackServices.h"
#include "playback/RemmenbPlayListTool.h"
#include "playback/StatisticReporters.h"
#include "playback/musicplayengine.h"
#include "screens/account/AccountEntry.h"
#include "screens/collect/CollectEntry.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/download/DownloadScreens.h"
#include "screens/download/HDDownTip.h"
#include "screens/home/HDRazOdezoListViewController.h"
#include "screens/home/HDVivIrViewController.h"
#include "screens/local/AlertForCreateItem.h"
#include "screens/local/HDMyLocalCollectionViewController.h"
#include "screens/local/LocalScreenHooks.h"
#include "screens/local/PersistenceViewController.h"
#include "screens/mv/HDMVTabView.h"
#include "screens/mv/HDMovieViewController.h"
#include "screens/nowplaying/HDPlayMusicImageLoader.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayBarHost.h"
#include "screens/nowplaying/SingerCoverLookup.h"
#include "screens/radio/RadioStationViewControllerHD.h"
#include "screens/search/HDSearchMusicViewController.h"
#include "screens/search/HDSearchViewController.h"
#include "screens/share/ActivityPages.h"
#include "screens/share/HDPushNotificationHandler.h"
#include "screens/share/PushEntry.h"
#include "screens/share/SongShareFlow.h"
#include "screens/shell/AppTips.h"
#include "screens/shell/CrashHandler.h"
#include "screens/shell/LibraryNotice.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/shell/ScreenInfo.h"
#include "screens/shell/ShellLog.h"
#include "screens/shell/StartFailureReport.h"
#include "screens/shell/TabPages.h"
#include "screens/shell/loginview.h"
#include "screens/singer/HDSingerTabView.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpSharedQueue.h"
#include "settings/MXConfigure.h"
#include "settings/NetworkMgr.h"
#include "settings/OfflineMgr.h"
#include "settings/ServiceEnvironment.h"
#include "settings/SplashProtocol.h"
#include "settings/VersionUpdatePopWin.h"
#include "share/SearchActivityBLL.h"
#include "statistic/PlayStatisticMgr.h"
#include "statistic/StatisticAppState.h"
#include "ui/FirstPaintProbe.h"
#include "ui/Image.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>

namespace {

AppDelegate* g_app = nullptr;
QMutex g_appHooksMutex;
std::function<void()> g_autoLogin;

// The quit's wait for the settings files still queued to reach the disk.
constexpr std::chrono::milliseconds kSettingsWriteWait{1500};
// The audio thread ends in a few milliseconds; one held by a sound server that stopped answering
// is left behind after this.
constexpr std::chrono::milliseconds kAudioThreadWait{300};
constexpr qint64 kOutputLostTipMs = 4000;

} // namespace

AppDelegate::AppDelegate()
{
    g_app = this;
    StatisticAppState::setInBackground(false);
    StatisticAppState::setUsingFail(false);
    StatisticAppState::setStartUsedTime(0);
}

AppDelegate::~AppDelegate()
{
    shutdown();
    if (g_app == this)
        g_app = nullptr;
}

AppDelegate* AppDelegate::App() { return g_app; }

bool AppDelegate::bToBackground() const { return StatisticAppState::inBackground(); }
bool AppDelegate::bUsingFail() const { return StatisticAppState::usingFail(); }
double AppDelegate::startUsedTime() const { return StatisticAppState::startUsedTime(); }

void AppDelegate::setAutoLoginHandler(std::function<void()> handler)
{
    QMutexLocker l(&g_appHooksMutex);
    g_autoLogin = std::move(handler);
}

void AppDelegate::step(const QString& name)
{
    std::lock_guard lock(m_stepsMutex);
    m_steps.append(name);
}

QStringList AppDelegate::startupSteps() const
{
    std::lock_guard lock(m_stepsMutex);
    return m_steps;
}

void AppDelegate::start()
{
    // The font database reads the system's fonts on a thread meanwhile (it locks itself). Only
    // that: a font loaded there is kept for that thread alone (Qt keeps fonts a thread), and the
    // main thread, asking for its first font, waited for that load under the database's lock.
    platform::AppThreads::start([] { QFontDatabase::families(); });
    m_clock = platform::Clock::shared();
    m_startTime = m_clock->nowSeconds();
    HttpSharedQueue::open(); // closed by an earlier shutdown in this process
    platform::SecretStore::open(); // the same
    registerNotification();
    StatisticInfo::initChannelCode();
    StatisticInfo::setSignSaltSource(&ConfigProtocol::clientSignSalt);
    step(QStringLiteral("channel"));
    platform::AppHome::ensureBaseFolders();
    fileengine::InitPath();
    step(QStringLiteral("folders"));
    // Imports may start from here on: the start-up thread's import of the music folder among them.
    // It records its user action like every import, and the common part of that record names
    // the skin.
    SkinManager::installCurrentSkinNameSource();
    StatisticReporters::installImportRecorder();
    HDLocalSyncMgr::localSyncMgr()->openImports(); // stopped by an earlier shutdown in this process
    g_isFinishedWriteBase = true;
    // The database, the music folder and the shared songs come up on the start-up thread, so
    // the window never waits for the disk.
    m_startupThread = std::jthread([this](std::stop_token stop) { startupThreadProc(stop); });
    // The splash a configuration names is recorded in the splash table, so it is fetched once.
    SplashProtocol::setStore({[] { return SplashManager::splashInfo(); },
                              [](const SplashInfo& record) {
                                  if (!SplashManager::createList(record))
                                      qCWarning(lcShell) << "splash record not stored" << record.splashid;
                              }});
    CdnProtocol::fetchAtStartup();
    step(QStringLiteral("configuration"));
    MVProxyServer::bindAtStartup();
    DownLoadUrlProtocol::installSongURLServices();
    AppSongLists::instance()->reset();
    step(QStringLiteral("songLists"));
    NetworkMgr::networkMgrInstance();
    step(QStringLiteral("network"));
    // The last run died: its report waits in the stored error, and the monitor hears that the
    // start failed (no run marks its start a success).
    if (CrashHandler::collectLastCrash()) {
        step(QStringLiteral("lastCrash"));
        if (!ConfigProtocol::startSuccess())
            platform::AppThreads::start(&StartFailureReport::send);
    }

    installScreens();
    ui::Image::setSearchPaths({platform::AppBundle::path() + QStringLiteral("/images")});
    m_window = std::make_unique<ui::Window>();
    m_root = std::make_unique<MubixHDRootViewController>();
    m_root->followWindow(m_window.get());
    m_window->makeKeyAndVisible();
    step(QStringLiteral("window"));
    // The rest waits for the window's first paint, so the first screen shows at once.
    QPointer<AppDelegate> self(this);
    ui::FirstPaintProbe::afterFirstPaint(m_window->viewport(), [self] {
        if (self)
            self->finishLaunching();
    });
}

void AppDelegate::finishLaunching()
{
    // A stop signal that came while the first screen was built is heard by the main loop only
    // after the paint: the launch is then left undone, as once the quit has begun.
    if (m_shutDown || m_launched || platform::QuitSignal::asked())
        return;
    m_launched = true;

    m_playback = std::make_unique<PlaybackServices>();
    m_playback->start();
    // The now-playing screen follows every song from now on, also before it is first shown.
    MusicPlayViewHD::ShareInstance();
    step(QStringLiteral("playback"));
    // Statistics, monitors and the user action log behind every reporting point.
    installStatisticReporters();
    step(QStringLiteral("statistics"));
    m_updatePrompt = m_clock->schedule(kUpdatePromptDelayMs, this, [this] { popUpdateWin(); });
    step(QStringLiteral("updatePrompt"));
    std::function<void()> autoLogin;
    {
        QMutexLocker l(&g_appHooksMutex);
        autoLogin = g_autoLogin;
    }
    // Whether the remembered user logs in is asked on the login's thread: the account's settings
    // file may still be read by another thread, which held the main thread on a slow disk.
    // (The thread is joined by shutdown(), before this object goes.)
    if (autoLogin) {
        platform::AppThreads::start([this, autoLogin] {
            if (!ConfigProtocol::getIsAutoLogin() || !ConfigProtocol::getIsSavePassWord())
                return;
            autoLogin();
            step(QStringLiteral("autoLogin"));
        });
    }
    if (loginview::playHelloMubix())
        step(QStringLiteral("greeting"));
    HDitoolsMonitorData::setBackgroundTest([] { return g_app && g_app->bToBackground(); });
    // The watcher's check after an import ends with the add worker's tip; it tells only the
    // import's end, which the shell told already when the songs were written.
    HDitoolsMonitorData::setTipPresenter(
        [](const QString&) { HDaddMusicData::getHDaddMusicDataInstance()->showTipsForImportEndChecked(); });
    HDitoolsMonitorData::getHDitoolsMonitorDataInstance();
    step(QStringLiteral("libraryWatcher"));
    // A song whose sound server went away and did not come back in time for the sound server's
    // client goes on without sound: the window says why.
    platform::AudioSink::setOutputLostReceiver([] {
        platform::postToMain([] {
            if (g_app && g_app->tips())
                g_app->tips()->showTipsViewOnMain(QStringLiteral("无法连接声音设备，歌曲将无声播放"), kOutputLostTipMs);
        });
    });
    // Leaving the network off Wi-Fi stops what would use it.
    OfflineMgr::Hooks offline;
    offline.stopOnlinePlayback = [] {
        PlayEngine* engine = PlayEngine::instance();
        if (engine && engine->IsPlayOnline())
            engine->stopAudio();
    };
    offline.pauseAllDownloads = [] {
        if (const auto downloads = DownloadMgr::current())
            downloads->pauseAllDownTask();
    };
    OfflineMgr::setHooks(std::move(offline));
    // Made now, not at its first question, so that it hears a change of mode from the start.
    OfflineMgr::shareOfflineMgr();
    getLocalCollectionListImagePathDict();
    getNetCollectionListImagePathDict();
    step(QStringLiteral("coverMaps"));
    followApplicationState();
    PushEntry::start([] { return ScreenInfo::windowTouches(); });
    step(QStringLiteral("push"));
    StatisticAppState::setStartUsedTime(m_clock->nowSeconds() - m_startTime);
    step(QStringLiteral("launched"));
}

// The screens of other families the root screen holds or opens, and the answers the common
// widgets ask of it.
void AppDelegate::installScreens()
{
    TabPages::setFactory(TabPages::Library, [](const QString& t) { return std::make_shared<HDVivIrViewController>(t); });
    TabPages::setFactory(TabPages::Singer, [](const QString& t) { return std::make_shared<HDSingerTabView>(t); });
    TabPages::setFactory(TabPages::Radio, [](const QString& t) { return std::make_shared<RadioStationViewControllerHD>(t); });
    // The song lists' add buttons open the collection screens' dialogs; a singer found by the
    // search opens the singer's own list page.
    HDRazOdezoListViewController::setAddToListHook(
        [](const QList<SongInfoPtr>& songs, const QString&) { return CollectEntry::showAddToListDialog(songs); });
    HDRazOdezoListViewController::setAddWholeListHook([](const QList<SongInfoPtr>& songs, const QString& title) {
        return CollectEntry::showAlbumAddToListDialog(songs, title);
    });
    HDSearchMusicViewController::setAddToListHandler(
        [](const QList<SongInfoPtr>& songs) { return CollectEntry::showAddToListDialog(songs); });
    HDSearchMusicViewController::setSingerPageOpener([](const HDSearchMusicViewController::SingerPage& singer) {
        HDRazOdezoListViewController::openSingerList(singer.singerName, singer.singerID, singer.songcount,
                                                     singer.albumcount, singer.uniqueCode);
    });
    // The now-playing information of remote controls takes the singer's picture as its cover.
    SingerCoverLookup::install();
    MubixHDRootViewController::setPlayBarFactory(&PlayBarHost::rootBarArea);
    const auto rootView = [this]() -> ui::View* { return m_root ? m_root->view() : nullptr; };
    MubixHDRootViewController::setUserButtonHandler([rootView] { AccountEntry::userButtonClicked(rootView()); });
    MubixHDRootViewController::setPushSkipHandler([rootView] { closeOverlaysForPush(rootView()); });
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("hd_to_login_page"), this,
        [rootView](const QString&, const QVariantMap&) {
            platform::performOnMain([rootView] { AccountEntry::userButtonClicked(rootView()); });
        });
    CollectEntry::installCloudListTips([] { return g_app ? g_app->tips() : nullptr; });
    RootScreen::setViewSource(rootView);
    DownloadScreens::install(rootView);
    const auto loggedIn = [] { return isLoginSucceed.load(); };
    SecondTagViewHD::setLoginStateSource(loggedIn);
    AddAlertRecentData::setLoginStateSource(loggedIn);
    // The signed-in account answers the settings and the HTTP jobs from the start; the
    // remembered user logs in once the window has painted.
    UserOpBLL::installServiceSources();
    setAutoLoginHandler([] { UserLoginListData::startAutoLoginAtLaunch(); });
    TabPages::setFactory(TabPages::Search, [](const QString& t) { return std::make_shared<HDSearchViewController>(t); });
    TabPages::setFactory(TabPages::MV, [](const QString& t) { return std::make_shared<HDMVTabView>(t); });
    // The Mine tab: the hub of the user's own music.
    TabPages::setFactory(TabPages::Mine, [](const QString& title) { return std::make_shared<PersistenceViewController>(title); });
    PersistenceViewController::setPageFactory(PersistenceViewController::CloudLists,
                                              [](const QString& title) { return CollectEntry::makeCloudListsPage(title); });
    PersistenceViewController::setPageFactory(PersistenceViewController::Downloads,
                                              [](const QString& title) { return DownloadScreens::makeDownloadPage(title); });
    // The download manager behind the lists' download buttons and the Mine hub's counts.
    LocalScreenHooks::setCacheSongs([](const LocalScreenHooks::Songs& songs) { DownloadScreens::cacheSongs(songs); });
    LocalScreenHooks::setFinishedDownloadCount([] { return DownloadMgr::downloadMgr()->finishTaskCount(); });
    LocalScreenHooks::setAllDownloadTaskCount([] { return DownloadMgr::downloadMgr()->allTaskCount(); });
    LocalScreenHooks::setFinishedDownloadRemover(
        [](const QStringList& hashes) { DownloadMgr::downloadMgr()->deleteFinishDownTasksByHashes(hashes); });
    HDRazOdezoListViewController::setDownloadHook([](const QList<SongInfoPtr>& songs) { DownloadScreens::cacheSongs(songs); });
    HDSearchMusicViewController::setCacheSongsHandler([](const QList<SongInfoPtr>& songs) { DownloadScreens::cacheSongs(songs); });
    AddAlertRecentData::DownloadHooks downloads;
    downloads.setWaitingCache = [](bool waiting) { DownloadMgr::downloadMgr()->setIsWaitingCache(waiting); };
    downloads.addPrepareDownTask = [](const SongInfoPtr& song) { DownloadMgr::downloadMgr()->addPrepareDownTask(song); };
    downloads.addBetchPrepareDownTask = [](const QList<SongInfoPtr>& songs) {
        DownloadMgr::downloadMgr()->addBetchPrepareDownTask(songs);
    };
    AddAlertRecentData::setDownloadHooks(std::move(downloads));
    LocalScreenHooks::setAddToListSheet(
        [](const LocalScreenHooks::Songs& songs) { return CollectEntry::showAddToListDialog(songs); });
    AlertForCreateItem::setCloudCoverRenamer([](const QString& oldName, const QString& newName) {
        HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance()->reNameCollectionListItem(oldName, newName);
    });
    installShareScreens();
    // The search page's activity banner comes from the activity service and opens its page.
    HDSearchViewController::setActivitySource([]() -> std::optional<SearchActivityInfo> {
        try {
            if (std::unique_ptr<SearchActivityInfo> info = SearchActivityBLL().getActivityInfo())
                return *info;
        } catch (const std::exception& e) {
            qCInfo(lcShell) << "no search activity:" << e.what();
        }
        return std::nullopt;
    });
    HDSearchViewController::setActivityOpener([](const QString& url, const QString& title) {
        ActivityPages::open(url, title, ActivityPages::kSearchTag, false);
    });
}

// The share button of the now-playing screen, and what push messages open. A pushed song list
// opens on a titled page until the online song list screen is installed over this opener.
void AppDelegate::installShareScreens()
{
    MusicPlayViewHD::setShareHandler([](MusicPlayViewHD* screen) { SongShareFlow::shareFromNowPlaying(screen); });
    HDPushNotificationHandler::setLibraryRevealer([this] {
        if (m_root)
            m_root->showVivIrWhenReceivePush();
    });
    // Every pushed list gets a registry code of its own, after "01001" was made current.
    HDPushNotificationHandler::setSongListOpener([](const QString& title, qint64 listId, int listKind) {
        HDNetListData::shareNetListData()->setUinqueCode(QStringLiteral("01001"), 4, nullptr);
        HDRazOdezoListViewController::openOnlineList(int(listId), listKind, 4, title);
    });
    ActivityPages::install([] { return g_app ? g_app->tips() : nullptr; });
}

void AppDelegate::startupThreadProc(std::stop_token stop)
{
    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    DBVersionControl::makeChangeOnDBTable();
    // The songs downloaded before a damaged library was set aside are still in their folder; a
    // start cut short while it listed them (a quit among them) leaves the rest to the next one.
    DownloadFolderSongs::relistWhenOwed(stop);
    LibraryNotice::tell(DBVersionControl::lastProblem(), platform::AppHome::writeState());
    step(QStringLiteral("database"));
    DownloadMgr::downloadMgr()->allDownTaskFromDB();
    step(QStringLiteral("downloads"));
    HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo();
    step(QStringLiteral("musicFolder"));
    SongShareMgr::songShareMgr();
    step(QStringLiteral("sharedSongs"));
}

// A pushed page opens over the root screen: the login page leaves it (and stays held), the
// download-quality dialog closes.
void AppDelegate::closeOverlaysForPush(ui::View* root)
{
    AccountEntry::hideLoginScreen();
    if (!root)
        return;
    if (auto* tip = qobject_cast<HDDownTip*>(root->viewWithTag(HDDownTip::kTag)))
        tip->removeTips();
}

void AppDelegate::waitForStartupThread()
{
    if (m_startupThread.joinable())
        m_startupThread.join();
}

void AppDelegate::registerNotification()
{
    m_tips = std::make_unique<AppTips>([this]() -> ui::View* { return m_root ? m_root->view() : nullptr; });
    m_tips->registerNotifications();
    auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QString::fromLatin1(platform::Reachability::kChangedNotification), this,
                        [this](const QString&, const QVariantMap&) { reachabilityChanged(); });
    center->addObserver(QStringLiteral("main_ui_displayed"), this,
                        [this](const QString&, const QVariantMap&) { mainUIDisplayed(); });
    center->addObserver(QStringLiteral("ipod_music_synch_data_already_to_db"), this,
                        [](const QString&, const QVariantMap&) {
                            g_isStart = false;
                            g_isIpodSynding = false;
                            platform::performOnMain(
                                [] { HDaddMusicData::getHDaddMusicDataInstance()->showTipsForAddMusicsFinish(QStringLiteral("同步完成")); },
                                true);
                        });
    center->addObserver(QStringLiteral("ipod_music_synch_for_playView"), this,
                        [](const QString&, const QVariantMap&) { syingIpodOnMain(); });
    step(QStringLiteral("notifications"));
}

// Nothing observes "net_type_changed"; it is posted for whoever wants to follow the network.
void AppDelegate::reachabilityChanged()
{
    m_chinaUserFlag = MXConfigure::Undetermined;
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("net_type_changed"));
}

void AppDelegate::syingIpodOnMain()
{
    platform::AppThreads::start([] {
        g_isIpodSynding = true;
        g_isIpodSyndingForPlayView = true;
        g_isStart = true;
        // Posted: the job may not wait for the main thread. The sync's end is announced through
        // the main loop, after it.
        platform::performOnMainUnlessClosed(
            [] { HDaddMusicData::getHDaddMusicDataInstance()->showTipsForIpodListSyIng(); });
        HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo();
    });
}

void AppDelegate::mainUIDisplayed()
{
    QPointer<AppDelegate> self(this);
    m_secondPhase = m_clock->schedule(kSecondPhaseDelayMs, this, [self] {
        if (self)
            self->setupAfterUIShow();
    });
}

void AppDelegate::setupAfterUIShow()
{
    m_secondPhase = 0;
    // The quit cancels this phase; a stop signal that came before the main loop heard it leaves
    // it undone too (its settings writes each wait for the disk).
    if (platform::QuitSignal::asked())
        return;
    // The last run's mark and the stored play mode are read, and this run's mark written, on a
    // thread: on the main thread they waited for the settings files, seconds on a slow disk.
    QPointer<AppDelegate> self(this);
    platform::AppThreads::start([self] {
        const bool lastRunFailed = CrashHandler::previousRunFailed();
        const int playMode = ConfigProtocol::playMode();
        platform::postToMain([self, lastRunFailed, playMode] {
            if (self)
                self->finishSecondPhase(lastRunFailed, playMode);
        });
    });
}

void AppDelegate::finishSecondPhase(bool lastRunFailed, int playMode)
{
    if (m_shutDown || platform::QuitSignal::asked())
        return;
    StatisticAppState::setUsingFail(lastRunFailed);
    CrashHandler::install();
    // The engine exists by now (the queue of the last run opened it); it takes the stored mode.
    musicplayengine::CreateSingleton()->setPlayMode(playMode);
    if (m_playback)
        m_playback->claimAudioSession();
    m_secondPhaseDone = true;
    step(QStringLiteral("secondPhase"));
}

void AppDelegate::popUpdateWin()
{
    m_updatePrompt = 0;
    VersionUpdatePopWin::versionUpdatePopWin()->popVersionUpdateWin();
    step(QStringLiteral("updatePromptAsked"));
}

void AppDelegate::theAppWindows(bool enabled)
{
    platform::performOnMain([enabled] { ScreenInfo::setWindowTouches(enabled); }, true);
}

void AppDelegate::setPlayBarSingerImage(const QImage& image)
{
    if (!image.isNull() && m_root)
        m_root->setPlayBarSingerImage(image);
}

// The desktop's background is the window out of sight, minimised or hidden. Losing activation
// is not: a window loses it at every click into another one, and the background step stores
// the whole play queue.
void AppDelegate::followApplicationState()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            qCDebug(lcShell) << "activation:" << state; // counted by bench/background_probe.sh
            if (state == Qt::ApplicationActive)
                applicationDidBecomeActive();
        });
    connect(m_window.get(), &ui::Window::outOfSightChanged, this, [this](bool outOfSight) {
        if (outOfSight && !bToBackground())
            applicationDidEnterBackground();
        else if (!outOfSight && bToBackground())
            applicationWillEnterForeground();
    });
}

void AppDelegate::getLocalCollectionListImagePathDict()
{
    const QVariantMap map = ConfigProtocol::getLocalCollectionImageDict();
    HDMyLocalCollectionViewController::localCollectionListMusicIsPlayed = !map.isEmpty();
    HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance()->setRequestDict(map);
}

void AppDelegate::getNetCollectionListImagePathDict()
{
    if (!isLoginSucceed)
        return;
    const QVariantMap map = ConfigProtocol::getNetCollectionImageDict();
    netCollectionListMusicIsPlayed = !map.isEmpty();
    HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance()->setNetRequestDict(map);
}

void AppDelegate::applicationDidEnterBackground()
{
    // A loader without records has no map to give: the one stored before stays (a user who logged
    // in since the start has had no cloud map handed back yet).
    HDPlayMusicImageLoader* local = HDPlayMusicImageLoader::getPlayMusicImageLoaderInstance();
    if (local->hasRecords())
        ConfigProtocol::setLocalCollectionImageDict(local->getRequestDict());
    if (isLoginSucceed) {
        HDNeCollectionHeadImageData* net = HDNeCollectionHeadImageData::gethdNeCollectionHeadImageDataInstance();
        if (net->hasRecords())
            ConfigProtocol::setNetCollectionImageDict(net->getRequestDict());
    }
    RemmenbPlayListTool::saveUserPlayList();
    ConfigProtocol::setUsingSucess(true);
    StatisticAppState::setInBackground(true);
    if (m_playback)
        m_playback->claimAudioSession();
    // The play counts go out now: the run may end in the background without another chance.
    // The counter exists from launch until the quit; none is made again after it.
    if (const auto play = PlayStatisticMgr::current())
        play->sendPlayStatistic();
}

void AppDelegate::applicationWillEnterForeground()
{
    ConfigProtocol::setUsingSucess(false);
    StatisticAppState::setInBackground(false);
    getLocalCollectionListImagePathDict();
    getNetCollectionListImagePathDict();
}

void AppDelegate::applicationDidBecomeActive()
{
    auto session = platform::AudioSession::sharedInstance();
    session->setCategory(QStringLiteral("AVAudioSessionCategoryPlayback"));
    session->setActive(true);
}

void AppDelegate::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Before anything else, so that the start-up thread's longest step, a relisting of thousands
    // of downloaded songs, is not what the quit waits for.
    m_startupThread.request_stop();
    qCInfo(lcShell) << "Quitting: the start-up work is asked to stop";
    // A device-library import stops between two songs, whichever thread reads it (the start-up
    // thread, the now-playing screen's, a screen's on the operation pool), also in its pause while
    // the window is minimised, and none starts from now on.
    if (m_clock)
        HDLocalSyncMgr::localSyncMgr()->stopImports();
    // Whatever a start-up still waits for on the service ends now, however slowly it answers:
    // the configuration fetch and the MV proxy's binding behind it fail at once and bind nothing,
    // so the threads joined below, and the operation pool at the application's end, are not held.
    // A delegate that never started leaves the client to others.
    if (m_clock)
        HttpSharedQueue::close();
    // A keyring that does not answer holds nothing either: the login at launch reading the sign
    // token, the secret store's thread writing one, a reply thread; their calls fail now.
    if (m_clock)
        platform::SecretStore::close();
    MVProxyServer::unbind();
    if (m_clock) {
        m_clock->cancel(m_secondPhase);
        m_clock->cancel(m_updatePrompt);
    }
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    PushEntry::stop();
    ActivityPages::uninstall();
    waitForStartupThread();
    // The greeting, the login at launch and the steps handed off taps end now, before what they
    // use goes: their calls to the main thread are dropped and their sleeps cut short meanwhile.
    platform::AppThreads::joinAll();
    // The device-library writer stops between two rows, keeping those written, and is joined.
    if (m_clock) {
        const auto sync = HDLocalSyncMgr::localSyncMgr();
        sync->cancelMusicsToDB();
        sync->waitForWriter();
        HDitoolsMonitorData::setTipPresenter({});
    }
    m_tips.reset();
    MusicPlayViewHD::resetInstance(); // made at launch, shown or not
    // A video on show would otherwise outlive the window in its static slot, its threads still
    // decoding into the sound output and posting pictures to the main loop while the
    // application's objects go.
    HDMovieViewController::dismissPresented();
    m_root.reset();
    m_window.reset();
    // Stores the queue for the next run and stops the engine and the HTTP client.
    StatisticReporters::uninstall();
    if (m_playback)
        m_playback->shutdown();
    m_playback.reset();
    platform::AudioSink::setOutputLostReceiver({});
    // The sound devices go after the engine's sinks: a sound server that does not answer holds
    // the quit no longer than this.
    platform::AudioThread::end(kAudioThreadWait);
    DownloadScreens::uninstall();
    DownloadMgr::resetInstance();
    P2PMgr::shutdown();
    SongShareMgr::shutdown();
    NetworkMgr::resetInstance();
    // Last, after everything that stores a setting on its way out. On a disk that hangs, what it
    // has not taken by then is renamed into place unsynced, so the quit stays short.
    ConfigProtocol::finishWrites(kSettingsWriteWait);
}
