#include "catalogue/DownLoadUrlProtocol.h"
#include "commonview/SkinManager.h"
#include "download/MVProxyServer.h"
#include "download/P2PMgr.h"
#include "foundation/fileengine.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "platform/AppBundle.h"
#include "platform/AppHome.h"
#include "platform/InstanceLock.h"
#include "playback/PlaybackServices.h"
#include "playback/StatisticReporters.h"
#include "screens/nowplaying/PlayBarHost.h"
#include "screens/account/AccountEntry.h"
#include "settings/CdnProtocol.h"
#include "settings/NetworkMgr.h"
#include "ui/Image.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the main loop normally, so that shutdown runs and the status is 0.
void quitOnSignals(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mubixHD"));
    // One instance per home: a second would fight the first over its files and bus name.
    platform::InstanceLock instanceLock;
    if (!instanceLock.tryLock())
        return 1;
    quitOnSignals(app);

    platform::AppHome::ensureBaseFolders();
    fileengine::InitPath();
    // The database, brought to the current schema; a damaged one is set aside for a fresh one.
    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    DBVersionControl::makeChangeOnDBTable();
    SkinManager::installCurrentSkinNameSource();
    CdnProtocol::fetchAtStartup();
    MVProxyServer::bindAtStartup();
    DownLoadUrlProtocol::installSongURLServices();

    PlaybackServices playback;
    playback.start();

    // Statistics, monitors and the user action log behind every reporting point.
    installStatisticReporters();

    ui::Image::setSearchPaths({platform::AppBundle::path() + QStringLiteral("/images")});
    ui::Window window;
    // Until the root screen holds it, the play bar lies along the bottom of the window.
    auto* playBarArea = new ui::View(QRectF(0, window.rootView()->height() - 95, window.rootView()->width(), 95));
    playBarArea->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    window.rootView()->addSubview(playBarArea);
    PlayBarHost::attach(playBarArea, window.rootView());
    window.makeKeyAndVisible();
    // The account: the signed-in user answers the service, and the remembered one logs in.
    AccountEntry::startAtLaunch();
    const int status = app.exec();
    // Threads and timers end while the objects they use are there, before static ones go.
    StatisticReporters::uninstall();
    playback.shutdown();
    MVProxyServer::unbind();
    P2PMgr::shutdown();
    NetworkMgr::resetInstance();
    return status;
}
