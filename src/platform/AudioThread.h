#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>

class QObject;

namespace platform {

// The thread where the sound devices live (AudioDevices, the outputs and inputs of the
// application: AudioThreadOutput, AudioInput), with its own event loop. Neither the main thread
// nor the threads it joins ever wait for it: a sound server that stops answering holds this
// thread alone. The devices are loaded here once a sound server listens (looked for twice a
// second until then), so that a server started after the application is still found. Started by
// the first output, input or watch, ended by end() at the application's end (and at the end of
// the Qt application, for tests).
class AudioThread {
public:
    using OutputsChanged = std::function<void(const QList<QByteArray>& outputs, const QByteArray& defaultOutput)>;

    // Moves object (without a parent) to the audio thread, starting one if none runs, and answers
    // that thread's run: what is asked of object goes to that run alone (postTo), never to a later
    // one, where object does not live.
    static quint64 adopt(QObject* object);
    // Queues fn for the run of the audio thread named, if it still runs; otherwise drops it.
    static void postTo(quint64 run, std::function<void()> fn);
    // The object living on the calling audio thread, parent of what lives there and goes with it.
    // Audio thread only.
    static QObject* context();
    // Whether the devices are loaded. Any thread.
    static bool devicesReady();
    // The default output's description at the last look (empty without one). Any thread.
    static QString defaultOutputDescription();
    // Whether the system has a default output, or input: as the audio thread last saw them once
    // the devices are loaded; before, whether a sound server listens. Any thread; never waits for
    // the server.
    static bool mayHaveDefaultOutput();
    static bool mayHaveDefaultInput();
    // Calls changed on receiver's thread, while receiver lives, with the outputs once the devices
    // are loaded and whenever they change. Starts the thread.
    static void watchOutputs(QObject* receiver, OutputsChanged changed);
    // Ends the watches of receiver; called by its destructor, so that none is handed to it as it
    // goes.
    static void unwatchOutputs(QObject* receiver);
    // Ends the thread, waiting at most timeout: a thread held by a sound server that does not
    // answer is left behind (logged), with what lives on it. Another post starts a new one.
    static void end(std::chrono::milliseconds timeout);
    // False in the child of a fork made after the devices were loaded, where they do not work.
    static bool devicesUsable();
    // An exit() from inside the main loop (Qt's, when the display went) destroys static objects,
    // the sound client's among them, while this thread still plays on them; exit handlers run in
    // the reverse order of their registration. main() sets here the registration of its handler
    // that ends the process at once, and it is registered again each time the sound client's
    // objects have been made (the devices loaded, a first stream started), to run before their end.
    static void setLateExitRegistration(std::function<void()> registration);
    static void registerLateExitHandler();
    // Whether an end left a thread behind: the process must then end without destroying its
    // static objects, the sound server's client among them, whose lock that thread holds.
    static bool leftBehind();
};

} // namespace platform
