#include "screens/shell/loginview.h"

#include "platform/AppBundle.h"
#include "platform/AppThreads.h"
#include "platform/AudioSession.h"
#include "platform/AudioSink.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "screens/shell/ShellLog.h"
#include "settings/ConfigProtocol.h"

#include <QFile>
#include <QMutex>
#include <QtEndian>

#include <algorithm>

namespace {

QMutex g_hookMutex;
std::function<void(qint64)> g_finished;

// The greeting's output while it plays, shared with the application's end. A write returns once
// the output has taken the sound, which a sound server does in its own time (a new stream's first
// pieces at once, then nothing for a second or more): the end resets the output, which cuts the
// write short, instead of waiting that out before it can join the greeting's thread.
struct GreetingOutput {
    QMutex mutex;
    platform::AudioSink* sink = nullptr;
    bool ended = false;
};

// Keeps the sink where the end finds it; false once the end has come.
bool holdOutput(GreetingOutput& output, platform::AudioSink* sink)
{
    QMutexLocker l(&output.mutex);
    output.sink = output.ended ? nullptr : sink;
    return !output.ended;
}

void endOutput(GreetingOutput& output)
{
    QMutexLocker l(&output.mutex);
    output.ended = true;
    if (output.sink)
        output.sink->reset();
}

struct Pcm {
    int sampleRate = 0;
    int channels = 0;
    QByteArray samples;
};

// The "fmt " and "data" chunks of a RIFF WAVE file of 16-bit PCM; empty on anything else.
Pcm readWav(const QByteArray& file)
{
    Pcm pcm;
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return pcm;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        const qsizetype body = at + 8;
        if (size > quint32(file.size() - body))
            break;
        if (id == "fmt " && size >= 16) {
            const auto format = qFromLittleEndian<quint16>(file.constData() + body);
            const auto bits = qFromLittleEndian<quint16>(file.constData() + body + 14);
            if (format != 1 || bits != 16)
                return Pcm();
            pcm.channels = qFromLittleEndian<quint16>(file.constData() + body + 2);
            pcm.sampleRate = int(qFromLittleEndian<quint32>(file.constData() + body + 4));
        } else if (id == "data") {
            pcm.samples = file.mid(body, size);
        }
        at = body + size + (size & 1);
    }
    if (pcm.channels <= 0 || pcm.sampleRate <= 0)
        return Pcm();
    return pcm;
}

// Plays the file on the calling thread; the output, when given, is where the end finds the sink.
qint64 playSound(const QString& path, GreetingOutput* output)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcShell) << "No greeting sound at" << path;
        return 0;
    }
    const Pcm pcm = readWav(file.readAll());
    if (pcm.samples.isEmpty()) {
        qCWarning(lcShell) << "Greeting sound is not 16-bit PCM WAV:" << path;
        return 0;
    }
    platform::AudioSession::sharedInstance()->setCategory(QStringLiteral("AVAudioSessionCategoryPlayback"));
    std::unique_ptr<platform::AudioSink> sink = platform::AudioSink::create();
    if (!sink || !sink->open(pcm.sampleRate, pcm.channels)) {
        qCWarning(lcShell) << "No audio output for the greeting";
        return 0;
    }
    if (output && !holdOutput(*output, sink.get()))
        return 0;
    const qint64 available = pcm.samples.size() / qint64(sizeof(qint16) * pcm.channels);
    const qint64 frames = std::min<qint64>(available, qint64(pcm.sampleRate) * loginview::kPlaySeconds);
    // A tenth of a second at a time: the output takes the sound as fast as it plays it, and the
    // application's end, which closes the main thread to calls while it joins this thread, stops
    // the greeting between two pieces rather than after its seconds (and cuts short the write of
    // a piece the output has not taken yet).
    const auto* samples = reinterpret_cast<const qint16*>(pcm.samples.constData());
    const qint64 piece = std::max<qint64>(1, pcm.sampleRate / 10);
    qint64 written = 0;
    while (written < frames && !platform::mainThreadClosing()) {
        const qint64 n = std::min(piece, frames - written);
        sink->write(samples + written * pcm.channels, n);
        written += n;
    }
    if (written == frames)
        platform::Clock::shared()->sleepFor(loginview::kPlaySeconds * 1000);
    else
        qCInfo(lcShell) << "Greeting stopped: the application is ending";
    if (output)
        holdOutput(*output, nullptr);
    sink->reset();
    return written;
}

} // namespace

QString loginview::soundPath() { return platform::AppBundle::resourcePath(QStringLiteral("login.wav")); }

void loginview::setFinishedHook(std::function<void(qint64)> hook)
{
    QMutexLocker l(&g_hookMutex);
    g_finished = std::move(hook);
}

bool loginview::playHelloMubix()
{
    if (!ConfigProtocol::playHelloMubix())
        return false;
    auto output = std::make_shared<GreetingOutput>();
    const auto play = [output] {
        const qint64 frames = playSound(soundPath(), output.get());
        std::function<void(qint64)> hook;
        {
            QMutexLocker l(&g_hookMutex);
            hook = g_finished;
        }
        if (hook)
            hook(frames);
    };
    platform::AppThreads::start(play, [output] { endOutput(*output); });
    return true;
}

qint64 loginview::playbackgrounbSound(const QString& path) { return playSound(path, nullptr); }

