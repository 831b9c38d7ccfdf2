#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class AppTips;
class QImage;
class MubixHDRootViewController;
class PlaybackServices;
namespace ui {
class View;
class Window;
}

// The application: brings every subsystem up in one fixed order (start()), shows the window with
// the root screen, finishes start-up 5 s after the root screen exists, follows the window into
// the background and back, and shuts down in reverse (shutdown()). Work that blocks runs on
// threads: the database and the music folder on the start-up thread, the server configuration
// on the operation pool. Reached everywhere through App(). Main thread.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSecondPhaseDelayMs = 5000;
    static constexpr qint64 kUpdatePromptDelayMs = 20000;

    AppDelegate();
    ~AppDelegate() override;

    // The one application object, or null outside its life.
    static AppDelegate* App();

    // The first phase up to the window with the root screen; the rest of it (playback and the
    // queue of the last run, the update prompt, the login, the greeting, the library watcher)
    // follows from the main loop once the window has painted (launched() then holds). The
    // start-up thread may still be opening the database and importing the music folder.
    void start();
    bool launched() const { return m_launched; }
    // Waits for the start-up thread (tests, and shutdown).
    void waitForStartupThread();
    // Stores the queue and stops every thread; once. The start-up thread is asked to stop first:
    // a relisting of the download folder ends between two files and stays owed to the next start.
    void shutdown();

    // The names of the start-up steps in the order they ran (the start-up thread's among them).
    QStringList startupSteps() const;

    ui::Window* window() const { return m_window.get(); }
    MubixHDRootViewController* rootViewController() const { return m_root.get(); }
    // The application-wide tip bubble; any thread.
    AppTips* tips() const { return m_tips.get(); }
    // Kept where the statistics read them: they report a failed previous run (and clear the
    // flag), the time start-up took, and whether the application is in the background, which
    // both follow from the one change of the window.
    bool bUsingFail() const;
    bool bToBackground() const;
    double startUsedTime() const;
    bool secondPhaseDone() const { return m_secondPhaseDone; }

    // Whether the window takes touches (off while a page slides).
    void theAppWindows(bool enabled);
    // A singer picture for the root screen's play bar (the one chosen on the now-playing
    // screen); a null one changes nothing.
    void setPlayBarSingerImage(const QImage& image);

    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();

    // What the root screen closes over its view before a push message opens a page.
    static void closeOverlaysForPush(ui::View* root);
    // The stored cover maps of the local and the cloud play lists, handed back to their loaders;
    // the cloud one only while a user is logged in. A map with entries marks the covers of its
    // lists as asked for, an empty one lets the lists' next build ask for them.
    static void getLocalCollectionListImagePathDict();
    static void getNetCollectionListImagePathDict();

    // The network came, went or changed its kind (the reachability change notification, on the
    // poller's thread): the delegate's region flag turns undetermined and "net_type_changed" is
    // posted. Any thread.
    void reachabilityChanged();
    // The delegate's own service-region flag (MXConfigure's values), 0 until a reachability change.
    int chinaUserFlag() const { return m_chinaUserFlag; }

    // Settles the service-region flag while it is unknown or undetermined and the network is
    // connected, then reports the start to the real-time monitor. Blocks for the question, so the
    // flag is settled only off the main thread.
    void setChinaUser();
    // The start report (monitor event 14, success), once per application, on a thread of its own.
    void sendMornitorStart();
    static void sendMornitorStartThreadProc();

    // A device song the engine could not find asks for the music folder to be read again: on a
    // thread of its own, with the import tip shown; its end goes to the now-playing screen.
    static void syingIpodOnMain();

    // Seam for the automatic login of the account screens. Installed with one line before start().
    // (The error report an earlier run kept is re-sent by the statistics' start-up thread once
    // the network is known: StatisticReporters.)
    static void setAutoLoginHandler(std::function<void()> handler);

private:
    void step(const QString& name);
    void installScreens();
    void installShareScreens();
    void finishLaunching();
    void registerNotification();
    void startupThreadProc(std::stop_token stop);
    void mainUIDisplayed();
    void setupAfterUIShow();
    // The second phase's steps on the main thread, with what its thread read.
    void finishSecondPhase(bool lastRunFailed, int playMode);
    void popUpdateWin();
    void followApplicationState();

    std::unique_ptr<ui::Window> m_window;
    std::unique_ptr<MubixHDRootViewController> m_root;
    std::unique_ptr<PlaybackServices> m_playback;
    std::unique_ptr<AppTips> m_tips;
    std::jthread m_startupThread; // asked to stop by shutdown()
    mutable std::mutex m_stepsMutex;
    QStringList m_steps;
    std::shared_ptr<platform::Clock> m_clock;
    platform::Clock::TimerId m_secondPhase = 0;
    platform::Clock::TimerId m_updatePrompt = 0;
    std::atomic<bool> m_secondPhaseDone{false};
    double m_startTime = 0;
    std::atomic<bool> m_sentMornitorStart{false};
    std::atomic<int> m_chinaUserFlag{0};
    bool m_shutDown = false;
    bool m_launched = false;
};
