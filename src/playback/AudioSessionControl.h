#pragma once

#include <QVariantMap>
#include <QtGlobal>

class musicplayengine;

// The engine's side of the audio session: claims the playback category, pauses at the start of
// an interruption (a call, an alarm) and resumes at its end unless the user or an unplugged
// headset says otherwise, and pauses or resumes when the output device goes or comes. The
// reasons for a pause live in UserHandle.
class AudioSessionControl {
public:
    explicit AudioSessionControl(musicplayengine& engine)
        : m_engine(engine)
    {
    }
    // Takes back what setAudioSession gave the pre-cache and the engine while they are still this
    // control's: a control made only to pause (the video player's) leaves the hooks of the one
    // that installed them in place. Main thread.
    ~AudioSessionControl();
    AudioSessionControl(const AudioSessionControl&) = delete;
    AudioSessionControl& operator=(const AudioSessionControl&) = delete;

    // Claims the playback category without mixing and installs the listeners (once each); has
    // every pre-cache decision end an interruption whose end never arrived (endInterruptionTemp)
    // and every play request of the engine set up and claim the session again. Main thread.
    void setAudioSession();
    void activeAudioSession(bool active);
    // Installs the phone-call handler: incoming and dialing begin an interruption, disconnected ends it.
    void callfor4_1();

    void beginInterruption();
    void endInterruption();
    // The end of an interruption whose end never arrived: no session claim, online no state 2.
    void endInterruptionTemp();
    void handleRouteChange(const QVariantMap& change);
    // A second interruption handler (nothing installs it): 1 pauses what sounds and announces 4;
    // 0 activates the session and, when that pause was its own, plays on and announces 2.
    void handleInterruptionChangeToStateBeta(quint32 state);

    bool isPlaying() const;
    // Pauses whatever plays and announces 4; no finish log.
    void forcePauseAudio();
    void playAudio();

private:
    void finishInterruption(bool announceOnline);

    musicplayengine& m_engine;
};
