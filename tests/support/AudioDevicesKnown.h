#pragma once

#include "platform/AudioThread.h"
#include "platform/SoundServer.h"
#include "support/ProcessEvents.h"

#include <QObject>

// Waits until the audio thread has looked at the devices of the sound server that listens (none
// without a server): what a recorder or an output then knows at its start without asking the
// server, as in the application, which looks once its window has painted.
inline bool audioDevicesKnown()
{
    if (!platform::soundServerListens())
        return true;
    QObject watcher;
    platform::AudioThread::watchOutputs(&watcher, [](const QList<QByteArray>&, const QByteArray&) {});
    const bool known = processEventsUntil([] { return platform::AudioThread::devicesReady(); });
    platform::AudioThread::unwatchOutputs(&watcher);
    return known;
}
