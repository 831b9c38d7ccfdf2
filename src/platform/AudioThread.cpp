#include "platform/AudioThread.h"

#include "platform/AudioDevices.h"
#include "platform/HandedOff.h"
#include "platform/PlatformLog.h"
#include "platform/SoundServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <mutex>
#include <new>
#include <pthread.h>
#include <vector>

namespace platform {

namespace {

constexpr int kServerLookMs = 500;
constexpr auto kEndAtAppEnd = std::chrono::milliseconds(1000);

struct Watch {
    QPointer<QObject> receiver;
    AudioThread::OutputsChanged changed;
};

// What every thread may read of the devices, written on the audio thread.
struct Shared {
    std::mutex mutex;
    QThread* thread = nullptr;
    QObject* context = nullptr;
    quint64 run = 0; // counts the threads started
    bool ready = false;
    QList<QByteArray> outputs;
    QByteArray defaultOutput;
    QString description;
    bool defaultInput = false;
    std::vector<Watch> watches;
    bool postRoutine = false;
    bool leftBehind = false;
    bool loaded = false;
    // A child forked after the devices were loaded: their client's threads stayed in the parent.
    bool unusable = false;
};

Shared& shared();

// In the child of a fork none of the parent's threads runs: the audio thread is forgotten (a
// new one starts at the next post), and devices loaded in the parent are not touched again, as
// their calls would wait for the sound server client's thread that stayed in the parent.
void afterForkInChild()
{
    Shared& s = shared();
    new (&s.mutex) std::mutex;
    s.thread = nullptr;
    s.context = nullptr;
    s.ready = false;
    s.unusable = s.unusable || s.loaded;
}

Shared& shared()
{
    static Shared s = [] {
        ::pthread_atfork(nullptr, nullptr, afterForkInChild);
        return Shared();
    }();
    return s;
}

void deliver(const Watch& watch, const QList<QByteArray>& outputs, const QByteArray& defaultOutput)
{
    if (!watch.receiver)
        return;
    QMetaObject::invokeMethod(watch.receiver.data(), handOff([changed = watch.changed, outputs, defaultOutput] {
                                  changed(outputs, defaultOutput);
                              }),
                              Qt::QueuedConnection);
}

// On the audio thread: the outputs as the devices tell them now, handed to the watches.
void publishOutputs()
{
    const AudioDevices& devices = AudioDevices::instance();
    const QList<QByteArray> outputs = devices.outputs();
    const QByteArray defaultOutput = devices.defaultOutput();
    const QString description = devices.defaultOutputDescription();
    const bool defaultInput = devices.hasDefaultInput();
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    s.ready = true;
    s.outputs = outputs;
    s.defaultOutput = defaultOutput;
    s.description = description;
    s.defaultInput = defaultInput;
    for (const Watch& watch : s.watches)
        deliver(watch, outputs, defaultOutput);
}

// What the process registers again as an exit handler once the sound client's static objects
// exist (set by main()); see registerLateExitHandler.
std::mutex g_exitMutex;
std::function<void()> g_lateExitRegistration;

// On the audio thread: loads the devices once a server listens. Loading them earlier would find
// none, and the sound server's client in Qt does not look again for one that was not there.
void lookForServer(QObject* context, QTimer* look)
{
    if (!AudioThread::devicesUsable() || !soundServerListens())
        return;
    look->stop();
    QElapsedTimer timer;
    timer.start();
    AudioDevices::instance().watchOutputs(context, publishOutputs);
    {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        s.loaded = true;
    }
    publishOutputs();
    AudioThread::registerLateExitHandler();
    qCInfo(lcPlatform, "sound devices loaded on the audio thread in %lld ms", qint64(timer.elapsed()));
}

// The context of the audio thread the caller runs on.
thread_local QObject* t_context = nullptr;
// Set once the audio thread's loop has ended: what its objects' teardown delivers then of the
// calls still queued is dropped, as the objects they name are going.
thread_local bool t_ended = false;

class Runner : public QThread {
public:
    explicit Runner(QObject* context)
        : m_context(context)
    {
        setObjectName(QStringLiteral("audio"));
    }

protected:
    void run() override
    {
        t_context = m_context;
        auto* look = new QTimer(m_context);
        look->setInterval(kServerLookMs);
        QObject::connect(look, &QTimer::timeout, m_context, [this, look] { lookForServer(m_context, look); });
        look->start();
        lookForServer(m_context, look);
        exec();
        // What lives here goes on this thread, the sound server's streams with it.
        t_ended = true;
        t_context = nullptr;
        delete m_context;
    }

private:
    QObject* m_context;
};

// Under the mutex: the thread, started when asked for and none runs.
QObject* runningContext(Shared& s, bool start)
{
    if (s.context || !start)
        return s.context;
    auto* context = new QObject;
    auto* thread = new Runner(context);
    context->moveToThread(thread);
    s.context = context;
    s.thread = thread;
    ++s.run;
    s.ready = false;
    thread->start();
    if (!s.postRoutine && QCoreApplication::instance()) {
        s.postRoutine = true;
        qAddPostRoutine([] { AudioThread::end(kEndAtAppEnd); });
    }
    return context;
}

// Whether a device is there, as the devices told once loaded. Before, only the server's socket
// tells: a server that listens has, or will soon tell, its devices.
bool mayHave(bool (*known)(const Shared&))
{
    {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        if (s.unusable)
            return false;
        if (s.ready)
            return known(s);
    }
    return soundServerListens();
}

} // namespace

quint64 AudioThread::adopt(QObject* object)
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    runningContext(s, true);
    object->moveToThread(s.thread);
    return s.run;
}

void AudioThread::postTo(quint64 run, std::function<void()> fn)
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    if (s.context && s.run == run)
        QMetaObject::invokeMethod(s.context, handOff([fn = std::move(fn)] {
                                      if (!t_ended)
                                          fn();
                                  }),
                                  Qt::QueuedConnection);
}

QObject* AudioThread::context() { return t_context; }

bool AudioThread::devicesReady()
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    return s.ready;
}

QString AudioThread::defaultOutputDescription()
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    return s.description;
}

bool AudioThread::mayHaveDefaultOutput()
{
    return mayHave([](const Shared& s) { return !s.defaultOutput.isEmpty(); });
}

bool AudioThread::mayHaveDefaultInput()
{
    return mayHave([](const Shared& s) { return s.defaultInput; });
}

void AudioThread::watchOutputs(QObject* receiver, OutputsChanged changed)
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    runningContext(s, true);
    s.watches.push_back(Watch{receiver, std::move(changed)});
    if (s.ready)
        deliver(s.watches.back(), s.outputs, s.defaultOutput);
}

void AudioThread::unwatchOutputs(QObject* receiver)
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.watches, [receiver](const Watch& watch) { return !watch.receiver || watch.receiver == receiver; });
}

void AudioThread::end(std::chrono::milliseconds timeout)
{
    Shared& s = shared();
    QThread* thread = nullptr;
    {
        std::lock_guard lock(s.mutex);
        thread = s.thread;
        s.thread = nullptr;
        s.context = nullptr;
        s.ready = false;
        s.watches.clear();
    }
    if (!thread)
        return;
    QElapsedTimer timer;
    timer.start();
    thread->quit();
    if (!thread->wait(QDeadlineTimer(timeout.count()))) {
        // Held in a call to a sound server that does not answer: left to the process's end.
        qCWarning(lcPlatform, "the audio thread did not end within %lld ms; left behind", qint64(timeout.count()));
        std::lock_guard lock(s.mutex);
        s.leftBehind = true;
        return;
    }
    delete thread;
    qCInfo(lcPlatform, "the audio thread ended in %lld ms", qint64(timer.elapsed()));
}

bool AudioThread::devicesUsable()
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    return !s.unusable;
}

bool AudioThread::leftBehind()
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    return s.leftBehind;
}

void AudioThread::setLateExitRegistration(std::function<void()> registration)
{
    std::lock_guard lock(g_exitMutex);
    g_lateExitRegistration = std::move(registration);
}

void AudioThread::registerLateExitHandler()
{
    std::function<void()> registration;
    {
        std::lock_guard lock(g_exitMutex);
        registration = g_lateExitRegistration;
    }
    if (registration)
        registration();
}

} // namespace platform
