/*
 * Compares each report of the audio outputs with the one before and raises at most one route
 * change for it. start() registers with the audio thread, whose reports arrive in outputsChanged.
 */
#include "playback/OutputDeviceWatch.h"

#include "platform/AudioThread.h"
#include "platform/AudioSession.h"
#include "playback/PlaybackLog.h"

OutputDeviceWatch::OutputDeviceWatch(QObject* parent)
    : QObject(parent)
{
}

// The registered callback captures this, so it has to be withdrawn before the object goes.
OutputDeviceWatch::~OutputDeviceWatch() { platform::AudioThread::unwatchOutputs(this); }

void OutputDeviceWatch::start()
{
    if (m_started)
        return;
    m_started = true;
    platform::AudioThread::watchOutputs(
        this, [this](const QList<QByteArray>& outputs, const QByteArray& defaultOutput) {
            outputsChanged(outputs, defaultOutput);
        });
}

void OutputDeviceWatch::outputsChanged(const QList<QByteArray>& outputs, const QByteArray& defaultOutput)
{
    const bool first = !m_known;
    const QList<QByteArray> before = m_outputs;
    const QByteArray inUse = m_inUse;
    m_known = true;
    m_outputs = outputs;
    m_inUse = defaultOutput;
    // The first report is only the baseline; otherwise every output already present would count as
    // new.
    if (first)
        return;
    const auto session = platform::AudioSession::sharedInstance();
    // A loss is checked first and ends the look: if the output in use is swapped for another, only
    // the loss is raised.
    if (!inUse.isEmpty() && !outputs.contains(inUse)) {
        qCInfo(lcPlayback, "audio output %s went away", inUse.constData());
        session->raiseRouteChange(platform::AudioSession::OldDeviceUnavailable);
        return;
    }
    for (const QByteArray& id : outputs) {
        if (!before.contains(id)) {
            qCInfo(lcPlayback, "audio output %s came", id.constData());
            session->raiseRouteChange(platform::AudioSession::NewDeviceAvailable);
            return;
        }
    }
}
