#pragma once

#include "ShellService.h"

#include "platform/AppHome.h"
#include "platform/ManualClock.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/MubixHDRootViewController.h"
#include "support/ProcessEvents.h"
#include "support/RenderOutput.h"
#include "foundation/MXCommonTools.h"
#include "library/SongInfo.h"
#include "playback/ToneFiles.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

// The application's objects brought up as main() does, against the demo service (or the service
// host given) in a home of the test's own, with the clock in the test's hand.
class AppRun {
public:
    // observer hears every request the demo service takes, from before the start on.
    explicit AppRun(const QString& home, const QString& serviceHost = QString(), DemoRouter::Handler observer = {})
        : service(std::move(observer))
    {
        if (!serviceHost.isEmpty())
            ServiceHost::setOverride(serviceHost);
        platform::AppHome::setOverride(home);
        platform::Clock::setInstance(clock);
        app.start();
        // The first phase ends from the main loop once the window has painted.
        processEventsUntil([this] { return app.launched(); });
    }

    void finger(QEvent::Type type, const QPointF& scenePos, Qt::MouseButtons buttons)
    {
        ui::Window* window = app.window();
        const QPointF at = window->mapFromScene(scenePos);
        QMouseEvent event(type, at, window->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(window->viewport(), &event);
    }
    void tap(const QPointF& p)
    {
        finger(QEvent::MouseButtonPress, p, Qt::LeftButton);
        finger(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    void drag(const QPointF& from, const QPointF& to)
    {
        finger(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i) {
            clock->advance(100);
            finger(QEvent::MouseMove, from + (to - from) * (i / 10.0), Qt::LeftButton);
        }
        finger(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void settle() { clock->advance(400); }
    MubixHDRootViewController* root() const { return app.rootViewController(); }
    QPointF tabCentre(int index) const { return QPointF(40, 96 + 70 * index + 35); }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    ShellService service;
    AppDelegate app;
};

#define CHECK(cond, what)                                                                                              \
    if (!(cond))                                                                                                       \
    return QStringLiteral(what)

// Three songs of the given length in the application's own song folder.
inline QList<SongInfoPtr> localSongs(const QString& home, int seconds = 1)
{
    QList<SongInfoPtr> songs;
    for (int i = 0; i < 3; ++i) {
        const QString path = home + QStringLiteral("/Documents/mxmusic/s%1.mp3").arg(i);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(ToneFiles::mp3(seconds));
        auto song = std::make_shared<SongInfo>();
        song->setFileName(QStringLiteral("s%1").arg(i));
        song->setSongURL(path);
        song->setStoreType(2);
        songs.append(song);
    }
    return songs;
}

// Runs a body that starts the application, in a child process of a death test.
inline void runInChild(QString (*body)(const QString&), const QString& home)
{
    // The process ends as the application's does; nothing is reset for a next test.
    const QString failure = body(home);
    std::fprintf(stderr, "%s\n", qPrintable(failure));
    std::_Exit(failure.isEmpty() ? 0 : 2);
}

// The home of a test whose runs are children (death tests, "threadsafe" style): a child runs the
// test body again up to its own run, and finds the parent's home by the variable's name.
class ChildHome {
public:
    explicit ChildHome(const char* variable)
        : m_variable(variable)
        , m_path(qEnvironmentVariable(variable))
    {
        if (!m_path.isEmpty())
            return;
        m_made = std::make_unique<QTemporaryDir>();
        m_path = m_made->path();
        qputenv(variable, m_path.toLocal8Bit());
    }
    ~ChildHome()
    {
        if (m_made)
            qunsetenv(m_variable);
    }
    const QString& path() const { return m_path; }

private:
    const char* m_variable;
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_made;
};
