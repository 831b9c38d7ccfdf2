#pragma once

#include "platform/PendingCall.h"
#include "platform/SharedInstance.h"

#include <QObject>

#include <functional>
#include <stop_token>

// Watches the device's music library: after the library has been quiet for 5 s it posts
// "ipod_itools_senddatafinish" so that an observer asks for a new import; after each import it
// compares song counts and asks again when they differ, else shows the tip "同步完成".
class HDitoolsMonitorData : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kQuietMs = 5000;

    // The one watcher, created on first call; lives on the main thread.
    static std::shared_ptr<HDitoolsMonitorData> getHDitoolsMonitorDataInstance();

    void registerNotify();
    void removeNotify();
    void didMediaLibraryChanged();
    void iPodMediaLibraryChanged();
    // Called by the import's writer thread when it has finished. The count reads the music
    // folder again; a stop asked for (the application ending) ends it between two files, and a
    // count cut short is compared with nothing.
    void syinFinish(std::stop_token stop = {});
    void removeIpodSyinTipsOnMain();

    // The application's tip over the current screen, installed by the screens; and whether the
    // application is in the background (the change is then dropped).
    static void setTipPresenter(std::function<void(const QString&)> presenter);
    static void setBackgroundTest(std::function<bool()> inBackground);
    static bool isInBackground();

private:
    friend class platform::SharedInstance<HDitoolsMonitorData, HDitoolsMonitorData>;
    HDitoolsMonitorData();
    ~HDitoolsMonitorData() override;

    platform::PendingCall m_pending;
};
