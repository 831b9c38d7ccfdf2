/*
 * Turns interruptions, phone calls and output-device changes into pauses and resumes of the
 * engine, reaching the online stream or the local player according to IsPlayOnline. A pause leaves
 * its reason in the UserHandle flags, and a later end of interruption or new device reads them to
 * decide whether playback goes on. setAudioSession installs the session listeners, and the control
 * that ran it last owns the pre-cache and engine hooks. The beta handler keeps a process-wide flag
 * of its own instead of those reasons.
 */
#include "playback/AudioSessionControl.h"

#include "platform/AudioSession.h"
#include "platform/NotificationCenter.h"
#include "playback/PlayManager.h"
#include "playback/PreCache.h"
#include "playback/UserHandle.h"
#include "playback/musicplayengine.h"

#include <atomic>

using platform::AudioSession;

namespace {
// States of the online stream as m_engine.state() gives them; they are compared only while
// IsPlayOnline() holds.
constexpr int kStreamWaitingForQueue = 4;
constexpr int kStreamPlaying = 5;
constexpr int kStreamBuffering = 6;
constexpr int kStreamStopping = 7;
constexpr int kStreamStopped = 8;

// The pause of handleInterruptionChangeToStateBeta, for the whole process.
std::atomic<bool> g_pausedByBetaInterruption{false};

// The control whose hooks the pre-cache and the engine hold now (main thread).
const AudioSessionControl* g_hooksOwner = nullptr;
} // namespace

// The hooks capture this, so their owner takes them back before it goes; otherwise a later
// pre-cache decision or play request would call into a destroyed control.
AudioSessionControl::~AudioSessionControl()
{
    if (g_hooksOwner != this)
        return;
    g_hooksOwner = nullptr;
    PreCache::setAfterDecision(nullptr);
    m_engine.setAudioSessionActivation(nullptr);
}

void AudioSessionControl::setAudioSession()
{
    const auto session = AudioSession::sharedInstance();
    session->setInterruptionListener([this](int state) {
        if (state == AudioSession::BeginInterruption)
            beginInterruption();
        else if (state == AudioSession::EndInterruption)
            endInterruption();
    });
    session->setCategory(QStringLiteral("AVAudioSessionCategoryPlayback"));
    session->setMixWithOthers(false);
    session->setRouteChangeListener([this](const QVariantMap& change) { handleRouteChange(change); });
    // A local song's start and an online song received whole are the moments a playback that an
    // interruption paused, and whose end never came, resumes.
    PreCache::setAfterDecision([this] { endInterruptionTemp(); });
    // Each play request claims the session again (another application may have taken it).
    m_engine.setAudioSessionActivation([this] {
        setAudioSession();
        activeAudioSession(true);
    });
    g_hooksOwner = this;
}

void AudioSessionControl::activeAudioSession(bool active) { AudioSession::sharedInstance()->setActive(active); }

void AudioSessionControl::callfor4_1()
{
    AudioSession::sharedInstance()->setCallEventHandler([this](const QString& state) {
        if (state == QLatin1String(AudioSession::kCallIncoming) || state == QLatin1String(AudioSession::kCallDialing))
            beginInterruption();
        else if (state == QLatin1String(AudioSession::kCallDisconnected))
            endInterruption();
    });
}

// An online stream in state 7 counts as playing just like one in state 5, so an interruption or
// unplugging at that point still pauses it.
bool AudioSessionControl::isPlaying() const
{
    if (m_engine.IsPlayOnline()) {
        const int s = m_engine.state();
        return s == kStreamPlaying || s == kStreamStopping;
    }
    return m_engine.playManager()->isplaying();
}

void AudioSessionControl::forcePauseAudio()
{
    if (m_engine.IsPlayOnline())
        m_engine.pauseOnlineAudio();
    else
        m_engine.playManager()->pauseWithoutNotify();
    m_engine.playManager()->changeStateNotify(PlayStatePaused);
}

void AudioSessionControl::playAudio()
{
    if (m_engine.IsPlayOnline()) {
        m_engine.playAudio();
        return;
    }
    m_engine.playManager()->play();
}

void AudioSessionControl::beginInterruption()
{
    const auto reasons = UserHandle::userHandle();
    // An unplugging from before the interruption must not hold back the resume in
    // finishInterruption; one that happens during it sets the flag again through
    // handleRouteChange.
    reasons->setPausePlayByUnplugHeadset(false);
    reasons->setPausePlayBySystem(true);
    bool interrupted = isPlaying();
    if (!interrupted && m_engine.IsPlayOnline()) {
        const int s = m_engine.state();
        // isPlaying is false for a stream that waits, buffers or has stopped, yet it counts as
        // interrupted here so that the end of the interruption resumes it.
        if (s == kStreamBuffering || s == kStreamWaitingForQueue || s == kStreamStopped) {
            forcePauseAudio();
            interrupted = true;
        }
    }
    // With nothing to pause, the interruption flag stays as it was, so a second begin before the
    // end keeps the resume owed by the first.
    if (!interrupted)
        return;
    // The system silenced the sound already; the player only has to know it is paused.
    forcePauseAudio();
    reasons->setPausePlayByInterruption(true);
}

void AudioSessionControl::endInterruption()
{
    setAudioSession();
    activeAudioSession(true);
    finishInterruption(true);
}

void AudioSessionControl::endInterruptionTemp() { finishInterruption(false); }

void AudioSessionControl::finishInterruption(bool announceOnline)
{
    const auto reasons = UserHandle::userHandle();
    reasons->setPausePlayBySystem(false);
    // Only a pause recorded by beginInterruption is undone, so the pre-cache hook can come here
    // after every decision without starting a song paused for another reason.
    if (!reasons->pausePlayByInterruption())
        return;
    if (!reasons->pausePlayByUnplugHeadset()) {
        if (!m_engine.IsPlayOnline()) {
            m_engine.playManager()->play();
            m_engine.playManager()->changeStateNotify(PlayStatePlaying);
        } else {
            m_engine.playOnlineAudio();
            if (announceOnline)
                m_engine.playManager()->changeStateNotify(PlayStatePlaying);
        }
    }
    // Cleared even when an unplugged headset held the resume back: that reason stays set, and the
    // next new device starts playback in handleRouteChange.
    reasons->setPausePlayByInterruption(false);
}

void AudioSessionControl::handleRouteChange(const QVariantMap& change)
{
    const int reason = change.value(QLatin1String(AudioSession::kRouteChangeReason)).toInt();
    const auto reasons = UserHandle::userHandle();
    const bool playing = isPlaying();
    if (reason == AudioSession::OldDeviceUnavailable) {
        const int s = m_engine.state();
        const bool starting = m_engine.IsPlayOnline() && (s == kStreamBuffering || s == kStreamWaitingForQueue);
        if (playing || starting) {
            forcePauseAudio();
            reasons->setPausePlayByUnplugHeadset(true);
        } else if (reasons->pausePlayByInterruption()) {
            // The interruption has paused the song already; adding this reason makes its end leave
            // the song paused until a device comes.
            reasons->setPausePlayByUnplugHeadset(true);
        }
    } else if (reason == AudioSession::NewDeviceAvailable) {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("DeviceAvailable"));
        if (!playing && reasons->pausePlayByUnplugHeadset() && !reasons->pausePlayByInterruption())
            playAudio();
        // Cleared also while an interruption still holds the song: nothing starts here, but
        // finishInterruption then finds no unplugged headset and resumes it.
        reasons->setPausePlayByUnplugHeadset(false);
    }
}

void AudioSessionControl::handleInterruptionChangeToStateBeta(quint32 state)
{
    PlayManager* manager = m_engine.playManager();
    if (state == AudioSession::BeginInterruption) {
        // Only what sounds is paused: a song already paused or stopped is not to be resumed later.
        if (!isPlaying())
            return;
        if (m_engine.IsPlayOnline())
            m_engine.pauseOnlineAudio();
        else
            manager->pauseWithoutNotify();
        g_pausedByBetaInterruption = true;
        manager->changeStateNotify(PlayStatePaused);
    } else if (state == AudioSession::EndInterruption) {
        activeAudioSession(true);
        // The exchange reads and clears the flag in one step, so a second end without a new pause
        // resumes nothing.
        if (g_pausedByBetaInterruption.exchange(false)) {
            if (m_engine.IsPlayOnline())
                m_engine.playOnlineAudio();
            else
                manager->playWithoutNotify();
            manager->changeStateNotify(PlayStatePlaying);
        }
    }
}
