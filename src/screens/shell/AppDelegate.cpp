#include "screens/shell/AppDelegate.h"

#include "catalogue/DownLoadUrlProtocol.h"
#include "account/LoginFlags.h"
#include "account/UserLoginListData.h"
#include "account/UserOpBLL.h"
#include "cloud/CloudMusicMenguData.h"
#include "commonview/RootScreen.h"
#include "commonview/SecondTagViewHD.h"
#include "commonview/SkinManager.h"
#include "download/DownloadMgr.h"
#include "download/MVProxyServer.h"
#include "download/P2PMgr.h"
#include "foundation/UIFontMXFont.h"
#include "foundation/fileengine.h"
#include "library/AppSongLists.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/HDLocalSyncMgr.h"
#include "library/HDitoolsMonitorData.h"
#include "library/LibraryFlags.h"
#include "library/SongShareMgr.h"
#include "platform/AppBundle.h"
#include "platform/AppHome.h"
#include "platform/AudioSession.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "playback/PlaybackServices.h"
#include "playback/RemmenbPlayListTool.h"
#include "playback/StatisticReporters.h"
#include "screens/account/AccountEntry.h"
#include "screens/download/DownloadScreens.h"
#include "screens/nowplaying/PlayBarHost.h"
#include "playback/musicplayengine.h"
#include "screens/shell/AppTips.h"
#include "screens/shell/CrashHandler.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "screens/shell/ScreenInfo.h"
#include "screens/shell/ShellLog.h"
#include "screens/shell/StartFailureReport.h"
#include "screens/shell/loginview.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/NetworkMgr.h"
#include "settings/ServiceEnvironment.h"
#include "settings/VersionUpdatePopWin.h"
#include "statistic/ErrorStatistic.h"
#include "statistic/StatisticInfo.h"
#include "ui/FirstPaintProbe.h"
#include "ui/Image.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMutex>

namespace {

AppDelegate* g_app = nullptr;
QMutex g_hooksMutex;
std::function<void()> g_autoLogin;
std::function<void(const QString&, const QString&)> g_lastErrorSender;

} // namespace

AppDelegate::AppDelegate() { g_app = this; }

AppDelegate::~AppDelegate()
{
    shutdown();
    if (g_app == this)
        g_app = nullptr;
}

AppDelegate* AppDelegate::App() { return g_app; }

void AppDelegate::setAutoLoginHandler(std::function<void()> handler)
{
    QMutexLocker l(&g_hooksMutex);
    g_autoLogin = std::move(handler);
}

void AppDelegate::setLastErrorSender(std::function<void(const QString&, const QString&)> sender)
{
    QMutexLocker l(&g_hooksMutex);
    g_lastErrorSender = std::move(sender);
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
    // The fonts of the first screen load on a thread meanwhile (the font database locks itself).
    std::thread([] {
        QFontMetricsF(UIFontMXFont::MXFontWithSize(13)).horizontalAdvance(QStringLiteral("未登录我的"));
    }).detach();
    m_clock = platform::Clock::shared();
    m_startTime = m_clock->nowSeconds();
    registerNotification();
    StatisticInfo::initChannelCode();
    step(QStringLiteral("channel"));
    platform::AppHome::ensureBaseFolders();
    fileengine::InitPath();
    step(QStringLiteral("folders"));
    // The database, the music folder and the shared songs come up on the start-up thread, so
    // the window never waits for the disk.
    m_startupThread = std::thread([this] { startupThreadProc(); });
    CdnProtocol::fetchAtStartup();
    step(QStringLiteral("configuration"));
    MVProxyServer::bindAtStartup();
    SkinManager::installCurrentSkinNameSource();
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
            std::thread(&StartFailureReport::send).detach();
    }
    std::function<void(const QString&, const QString&)> sender;
    {
        QMutexLocker l(&g_hooksMutex);
        sender = g_lastErrorSender;
    }
    const QString errorName = ConfigProtocol::getErroName();
    const QString errorText = ConfigProtocol::getErrocontent();
    if (sender && !errorName.isEmpty() && !errorText.isEmpty())
        std::thread([sender, errorName, errorText] { sender(errorName, errorText); }).detach();
    g_isFinishedWriteBase = true;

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
    if (m_shutDown || m_launched)
        return;
    m_launched = true;

    m_playback = std::make_unique<PlaybackServices>();
    m_playback->start();
    step(QStringLiteral("playback"));
    // Statistics, monitors and the user action log behind every reporting point.
    installStatisticReporters();
    step(QStringLiteral("statistics"));
    m_updatePrompt = m_clock->schedule(kUpdatePromptDelayMs, this, [this] { popUpdateWin(); });
    step(QStringLiteral("updatePrompt"));
    std::function<void()> autoLogin;
    {
        QMutexLocker l(&g_hooksMutex);
        autoLogin = g_autoLogin;
    }
    if (autoLogin && ConfigProtocol::getIsAutoLogin() && ConfigProtocol::getIsSavePassWord()) {
        std::thread(autoLogin).detach();
        step(QStringLiteral("autoLogin"));
    }
    if (loginview::playHelloMubix())
        step(QStringLiteral("greeting"));
    HDitoolsMonitorData::setBackgroundTest([] { return g_app && g_app->bToBackground(); });
    HDitoolsMonitorData::getHDitoolsMonitorDataInstance();
    step(QStringLiteral("libraryWatcher"));
    followApplicationState();
    m_startUsedTime = m_clock->nowSeconds() - m_startTime;
    step(QStringLiteral("launched"));
}

// The screens of other families the root screen holds or opens, and the answers the common
// widgets ask of it.
void AppDelegate::installScreens()
{
    MubixHDRootViewController::setPlayBarFactory([](const QRectF& frame, ui::View* root) -> ui::View* {
        auto* area = new ui::View(frame);
        PlayBarHost::attach(area, root);
        return area;
    });
    const auto rootView = [this]() -> ui::View* { return m_root ? m_root->view() : nullptr; };
    MubixHDRootViewController::setUserButtonHandler([rootView] { AccountEntry::userButtonClicked(rootView()); });
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("hd_to_login_page"), this,
        [rootView](const QString&, const QVariantMap&) {
            platform::performOnMain([rootView] { AccountEntry::userButtonClicked(rootView()); });
        });
    // A login brings the account's cloud lists up to date.
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("nofication_for_hdloginsuccess"), this, [](const QString&, const QVariantMap&) {
            const QString userId = ServiceEnvironment::instance()->loginUserID();
            if (!userId.isEmpty())
                CloudMusicMenguData::CloudMusicMenu()->listLMVersion(userId);
        });
    RootScreen::setViewSource(rootView);
    DownloadScreens::install(rootView);
    DownloadScreens::installInterimEntry();
    SecondTagViewHD::setLoginStateSource([] { return isLoginSucceed.load(); });
    // The signed-in account answers the settings and the HTTP jobs from the start; the
    // remembered user logs in once the window has painted.
    UserOpBLL::installServiceSources();
    setAutoLoginHandler([] { UserLoginListData::startAutoLoginAtLaunch(); });
    setLastErrorSender([](const QString& name, const QString& text) { ErrorStatistic().sendtErr(text, name); });
}

void AppDelegate::startupThreadProc()
{
    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    DBVersionControl::makeChangeOnDBTable();
    step(QStringLiteral("database"));
    DownloadMgr::downloadMgr()->allDownTaskFromDB();
    step(QStringLiteral("downloads"));
    HDLocalSyncMgr::localSyncMgr()->startSyncIpodInfo();
    step(QStringLiteral("musicFolder"));
    SongShareMgr::songShareMgr();
    step(QStringLiteral("sharedSongs"));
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
    center->addObserver(QStringLiteral("main_ui_displayed"), this,
                        [this](const QString&, const QVariantMap&) { mainUIDisplayed(); });
    center->addObserver(QStringLiteral("ipod_music_synch_data_already_to_db"), this,
                        [](const QString&, const QVariantMap&) {
                            g_isStart = false;
                        });
    step(QStringLiteral("notifications"));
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
    m_bUsingFail = CrashHandler::previousRunFailed();
    CrashHandler::install();
    // The engine exists by now (the queue of the last run opened it); it takes the stored mode.
    musicplayengine::CreateSingleton()->setPlayMode(ConfigProtocol::playMode());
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

// The window losing activation (minimised, hidden, another window in front) is the background.
void AppDelegate::followApplicationState()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            if (m_bToBackground)
                applicationWillEnterForeground();
            applicationDidBecomeActive();
        } else if (!m_bToBackground) {
            applicationDidEnterBackground();
        }
    });
}

void AppDelegate::applicationDidEnterBackground()
{
    RemmenbPlayListTool::saveUserPlayList();
    ConfigProtocol::setUsingSucess(true);
    m_bToBackground = true;
}

void AppDelegate::applicationWillEnterForeground()
{
    ConfigProtocol::setUsingSucess(false);
    m_bToBackground = false;
}

void AppDelegate::applicationDidBecomeActive()
{
    auto session = platform::AudioSession::sharedInstance();
    session->setCategory(QStringLiteral("AVAudioSessionCategoryPlayback"));
}

void AppDelegate::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_clock) {
        m_clock->cancel(m_secondPhase);
        m_clock->cancel(m_updatePrompt);
    }
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    waitForStartupThread();
    m_tips.reset();
    m_root.reset();
    m_window.reset();
    // Stores the queue for the next run and stops the engine and the HTTP client.
    StatisticReporters::uninstall();
    if (m_playback)
        m_playback->shutdown();
    m_playback.reset();
    MVProxyServer::unbind();
    DownloadScreens::uninstall();
    DownloadMgr::resetInstance();
    P2PMgr::shutdown();
    SongShareMgr::shutdown();
    NetworkMgr::resetInstance();
}
