/*
 * Turns changes of the device library into requests for an import, and checks the result once an
 * import has ended. A change signal starts a quiet period on m_pending, whose end posts the
 * request; the writer thread calls syinFinish(), which either posts the same request again or
 * shows the tip on the main thread. g_isStart holds back requests from changes until the first
 * such call.
 */
#include "library/HDitoolsMonitorData.h"

#include "platform/Singleton.h"

#include "library/AppSongLists.h"
#include "library/DeviceMusicLibrary.h"
#include "library/LibraryFlags.h"
#include "library/LibraryLog.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QMutex>

namespace {

// Guards both hooks. They are copied out and called without it, so a hook may itself install
// another one without deadlock.
QMutex g_hooksMutex;
std::function<void(const QString&)> g_tipPresenter;
std::function<bool()> g_inBackground;

} // namespace

// Lives on the main thread, whichever thread asks first.
std::shared_ptr<HDitoolsMonitorData> HDitoolsMonitorData::getHDitoolsMonitorDataInstance()
{
    return platform::Singleton<HDitoolsMonitorData>::shared();
}

HDitoolsMonitorData::HDitoolsMonitorData()
{
    // Moved before the signal is connected, so changes are handled on the main thread even if a
    // worker created the object. Without an application object it stays on the creating thread.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
    registerNotify();
}

HDitoolsMonitorData::~HDitoolsMonitorData() { removeNotify(); }

void HDitoolsMonitorData::setTipPresenter(std::function<void(const QString&)> presenter)
{
    QMutexLocker l(&g_hooksMutex);
    g_tipPresenter = std::move(presenter);
}

bool HDitoolsMonitorData::isInBackground()
{
    std::function<bool()> test;
    {
        QMutexLocker l(&g_hooksMutex);
        test = g_inBackground;
    }
    // With no test installed the application counts as in the foreground.
    return test && test();
}

void HDitoolsMonitorData::setBackgroundTest(std::function<bool()> test)
{
    QMutexLocker l(&g_hooksMutex);
    g_inBackground = std::move(test);
}

void HDitoolsMonitorData::registerNotify()
{
    // The unique connection keeps a repeated call from handling each change twice. The lambda
    // holds its own copy of the library handle, since it may run after this method has returned.
    const auto library = DeviceMusicLibrary::defaultMediaLibrary();
    connect(library.get(), &DeviceMusicLibrary::libraryDidChange, this, &HDitoolsMonitorData::didMediaLibraryChanged,
            Qt::UniqueConnection);
    // The folder watch belongs to the main thread's event loop.
    platform::performOnMain([library] { library->beginGeneratingLibraryChangeNotifications(); }, false);
}

void HDitoolsMonitorData::removeNotify()
{
    const auto library = DeviceMusicLibrary::defaultMediaLibrary();
    disconnect(library.get(), &DeviceMusicLibrary::libraryDidChange, this,
               &HDitoolsMonitorData::didMediaLibraryChanged);
    platform::performOnMain([library] { library->endGeneratingLibraryChangeNotifications(); }, false);
}

void HDitoolsMonitorData::didMediaLibraryChanged()
{
    // A new change restarts the wait: changes at 0 s and 3 s lead to one call at 8 s.
    m_pending.start(kQuietMs, this, [this] { iPodMediaLibraryChanged(); });
}

void HDitoolsMonitorData::iPodMediaLibraryChanged()
{
    // Tested when the quiet period ends, not when the change came.
    if (!isInBackground() && !g_isStart)
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("ipod_itools_senddatafinish"));
}

void HDitoolsMonitorData::syinFinish(std::stop_token stop)
{
    // Cleared before the count, so even a stopped count lets later changes through.
    g_isStart = false;
    int known = 0;
    {
        const auto lists = AppSongLists::instance();
        QMutexLocker l(&lists->downloadListLock());
        // The dictionary is keyed by URL, so this counts distinct URLs. The lock is released
        // before the folder is read, which can take long.
        known = int(lists->musicList().size());
    }
    const int inFolder = DeviceMusicLibrary::defaultMediaLibrary()->songCount(stop);
    if (stop.stop_requested()) {
        qCInfo(lcLibrary) << "device-library import: the count after it was stopped, the application is ending";
        return;
    }
    // With 120 known songs and 120 in the folder the tip appears; with 121 in the folder another
    // import is requested.
    if (known == inFolder)
        // Not awaited: a writer waiting for the main thread could hold up a main thread that
        // waits for the writer.
        platform::performOnMain([this] { removeIpodSyinTipsOnMain(); }, false);
    else
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("ipod_itools_senddatafinish"));
}

void HDitoolsMonitorData::removeIpodSyinTipsOnMain()
{
    std::function<void(const QString&)> presenter;
    {
        QMutexLocker l(&g_hooksMutex);
        presenter = g_tipPresenter;
    }
    if (presenter)
        presenter(QStringLiteral("同步完成"));
}
