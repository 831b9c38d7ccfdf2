// Online playback, over songs made at build time (the test media):
// - the time from a play request to the first decoded sample reaching the sink, over a loopback
//   song service;
// - the CPU time to decode a 5-minute MP3 through the stream parser and the audio queue, as a
//   whole process of its own, side by side with the whole "ffmpeg -i file -f null -" process;
// - the CPU time per second of audio and the voluntary context switches of real-time playback of
//   a loopback URL through the whole engine, side by side with "mpv --ao=null" on the same URL.
#include "catalogue/DownLoadUrlProtocol.h"
#include "library/SongInfo.h"
#include "platform/AppHome.h"
#include "platform/AudioSink.h"
#include "platform/NotificationCenter.h"
#include "platform/NullAudioSink.h"
#include "playback/AudioFileStream.h"
#include "playback/AudioQueue.h"
#include "playback/musicplayengine.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceHost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The test media, made at build time beside the test executables.
std::string mediaPath(const std::string& name)
{
    static const std::filesystem::path dir =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / "tests" / "media";
    return (dir / name).lexically_normal().string();
}

QString mediaFile(const char* name) { return QString::fromStdString(mediaPath(name)); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A sink that drops samples at once and notes when the first one came.
class FirstSampleSink : public platform::AudioSink {
public:
    static inline std::atomic<qint64> firstNs{0};
    bool open(int, int) override { return true; }
    void write(const qint16*, qint64 frames) override
    {
        qint64 none = 0;
        m_frames += frames;
        firstNs.compare_exchange_strong(none, std::chrono::steady_clock::now().time_since_epoch().count());
    }
    void reset() override {}
    qint64 framesPlayed() const override { return m_frames; }

private:
    std::atomic<qint64> m_frames{0};
};

// The song service on a loopback port: the tracker and one song.
class LoopbackService {
public:
    explicit LoopbackService(const QByteArray& song)
        : m_song(song)
    {
        m_server.Get("/i/", [this](const httplib::Request&, httplib::Response& res) {
            QJsonObject o{
                {"status", 1}, {"url", QStringLiteral("http://127.0.0.1:%1/song.mp3").arg(m_port)}, {"timeLength", 30}};
            res.set_content(QJsonDocument(o).toJson().toStdString(), "application/json");
        });
        m_server.Get("/song.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_song.constData(), size_t(m_song.size()), "audio/mpeg");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackService()
    {
        m_server.stop();
        m_thread.join();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QByteArray m_song;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// The demo service started on a free loopback port, with the hash of its first song; an empty
// base when its program is not built.
class DemoService {
public:
    DemoService()
    {
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/demo-service/demo-service");
        if (!QFile::exists(program))
            return;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MUBIX_SERVICE"), base);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), workDir().filePath(QStringLiteral("demo-cache")));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, {});
        QByteArray out;
        while (!out.contains("serving") && m_process.waitForReadyRead(60000))
            out += m_process.readAllStandardOutput();
        if (!out.contains("serving"))
            return;
        const auto match = QRegularExpression(QStringLiteral("^([0-9a-f]{32}) "), QRegularExpression::MultilineOption)
                               .match(QString::fromLatin1(out));
        m_hash = match.captured(1);
        m_base = base;
    }
    ~DemoService()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    QString baseUrl() const { return m_base; }
    QString firstSongHash() const { return m_hash; }

private:
    QProcess m_process;
    QString m_base;
    QString m_hash;
};

void BM_FirstSampleAfterPlayRequest(benchmark::State& state)
{
    DemoService demo;
    std::unique_ptr<LoopbackService> fallback;
    QString hash = demo.firstSongHash();
    if (demo.baseUrl().isEmpty()) {
        fallback = std::make_unique<LoopbackService>(readAll(mediaFile("tone_30s.mp3")));
        ServiceHost::setOverride(fallback->baseUrl());
        state.SetLabel("in-process loopback service");
    } else {
        ServiceHost::setOverride(demo.baseUrl());
        state.SetLabel("demo service");
    }
    DownLoadUrlProtocol::installSongURLServices();
    platform::AudioSink::setFactory([] { return std::make_unique<FirstSampleSink>(); });
    auto engine = musicplayengine::CreateSingleton();
    int n = 0;
    for (auto _ : state) {
        auto song = std::make_shared<SongInfo>();
        song->setFileName(QStringLiteral("song%1").arg(++n));
        song->setStrFileHash(hash.isEmpty() ? QStringLiteral("hash%1").arg(n) : hash);
        song->setStoreType(1);
        song->setDuration(30);
        FirstSampleSink::firstNs = 0;
        const auto start = std::chrono::steady_clock::now();
        engine->prePlay(song, true);
        while (FirstSampleSink::firstNs == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(100);
        }
        const auto first =
            std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(FirstSampleSink::firstNs.load()));
        state.SetIterationTime(std::chrono::duration<double>(first - start).count());
        // The song is stopped before the next request, so that its sound is not counted.
        engine->stopAudio();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    engine.reset();
    musicplayengine::destroySingleton();
    platform::AudioSink::setFactory({});
    ServiceHost::setOverride(QString());
}
BENCHMARK(BM_FirstSampleAfterPlayRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

struct Usage {
    double cpuSeconds = 0;
    long voluntarySwitches = 0;
};

Usage usageOf(const rusage& u)
{
    return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            u.ru_nvcsw};
}

Usage selfUsage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return usageOf(u);
}

// Runs a program to its end; its own resource usage.
Usage runProcess(const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    return usageOf(u);
}

// Parses the song from memory and plays it through the audio queue into a sink that drops it,
// refilling the buffers as the engine does.
void decodeThroughQueue(const QByteArray& song)
{
    qint64 pos = 0;
    AudioFileStream::Source source;
    source.read = [&](char* d, int c) {
        const int n = int(std::min<qint64>(c, song.size() - pos));
        std::memcpy(d, song.constData() + pos, size_t(n));
        pos += n;
        return n;
    };
    source.seek = [&](qint64 p, bool) { return p <= song.size() ? (pos = p, true) : false; };
    source.size = [&] { return qint64(song.size()); };

    std::unique_ptr<AudioQueue> queue;
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<AudioQueue::Buffer*> free;
    AudioQueue::Buffer* filling = nullptr;
    std::vector<AudioStreamPacketDescription> descs;
    quint32 capacity = 0;
    AudioFileStream* parserPtr = nullptr;
    const auto enqueue = [&] {
        queue->enqueueBuffer(filling, quint32(descs.size()), descs.data());
        filling = nullptr;
        descs.clear();
    };
    auto parser = AudioFileStream::open(
        fourCC("MPG3"), source, [](AudioFileStream::Property) {},
        [&](const char* bytes, quint32, quint32 count, const AudioStreamPacketDescription* d) {
            if (!queue) {
                AudioQueue::newOutput(
                    parserPtr->dataFormat(),
                    [&](AudioQueue*, AudioQueue::Buffer* b) {
                        std::lock_guard<std::mutex> l(mutex);
                        free.push_back(b);
                        returned.notify_all();
                    },
                    &queue);
                capacity = musicplayengine::bufferCapacityFor(parserPtr->packetSizeUpperBound());
                for (int i = 0; i < musicplayengine::kNumAQBufs; ++i) {
                    AudioQueue::Buffer* b = nullptr;
                    queue->allocateBuffer(capacity, &b);
                    free.push_back(b);
                }
                queue->start();
            }
            for (quint32 i = 0; i < count; ++i) {
                if (filling && filling->audioDataByteSize + d[i].mDataByteSize > capacity)
                    enqueue();
                if (!filling) {
                    std::unique_lock<std::mutex> l(mutex);
                    returned.wait(l, [&] { return !free.empty(); });
                    filling = free.back();
                    free.pop_back();
                    filling->audioDataByteSize = 0;
                }
                std::memcpy(filling->audioData.data() + filling->audioDataByteSize, bytes + d[i].mStartOffset,
                            d[i].mDataByteSize);
                AudioStreamPacketDescription one = d[i];
                one.mStartOffset = filling->audioDataByteSize;
                descs.push_back(one);
                filling->audioDataByteSize += d[i].mDataByteSize;
                if (descs.size() == musicplayengine::kPacketsPerBuffer)
                    enqueue();
            }
        });
    parserPtr = parser.get();
    while (parser->parseNext() == AudioFileStream::Ok) {
    }
    if (filling)
        enqueue();
    {
        std::unique_lock<std::mutex> l(mutex);
        returned.wait(l, [&] { return free.size() == musicplayengine::kNumAQBufs; });
    }
}

// Both whole processes: this program decoding alone (see main) and the ffmpeg command.
void BM_DecodeFiveMinuteMp3(benchmark::State& state)
{
    const std::string path = mediaPath("tone_300s.mp3");
    Usage ours, theirs;
    for (auto _ : state) {
        const Usage o = runProcess({"/proc/self/exe", "--decode-only", path});
        const Usage t = runProcess({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-f", "null", "-"});
        ours.cpuSeconds += o.cpuSeconds;
        ours.voluntarySwitches += o.voluntarySwitches;
        theirs.cpuSeconds += t.cpuSeconds;
        theirs.voluntarySwitches += t.voluntarySwitches;
    }
    const double n = double(state.iterations());
    state.counters["ours_cpu_s"] = ours.cpuSeconds / n;
    state.counters["ffmpeg_cpu_s"] = theirs.cpuSeconds / n;
    state.counters["ratio"] = theirs.cpuSeconds > 0 ? ours.cpuSeconds / theirs.cpuSeconds : 0;
    state.counters["ours_vcsw"] = double(ours.voluntarySwitches) / n;
    state.counters["ffmpeg_vcsw"] = double(theirs.voluntarySwitches) / n;
}
BENCHMARK(BM_DecodeFiveMinuteMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

// A server of the test media in a process of its own, so that its work counts for neither player.
class MediaServerProcess {
public:
    MediaServerProcess()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            httplib::Server server;
            server.set_mount_point("/", mediaPath(""));
            const int port = server.bind_to_any_port("127.0.0.1");
            (void)!write(fds[1], &port, sizeof port);
            close(fds[1]);
            server.listen_after_bind();
            _exit(0);
        }
        close(fds[1]);
        (void)!read(fds[0], &m_port, sizeof m_port);
        close(fds[0]);
    }
    ~MediaServerProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    std::string url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(m_port) + "/" + name; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// Plays the URL through the engine's stream into a sink that plays in real time, to the end.
void playToTheEnd(const QString& url, double seconds)
{
    auto engine = musicplayengine::CreateSingleton();
    QEventLoop loop;
    const auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("PALY_STATE"), &loop, [&](const QString&, const QVariantMap& info) {
        const int s = info.value(QStringLiteral("CurState")).toInt();
        if (s == 6 || s == 17)
            loop.quit();
    });
    engine->setPlayOnline(true);
    engine->setStreamURL(url);
    engine->setMusicDuration(seconds);
    engine->start();
    loop.exec();
    center->removeObserver(&loop);
    engine.reset(); // the engine ends once nobody holds it
    musicplayengine::destroySingleton();
}

// Real-time playback of one minute of MP3 from a loopback URL: CPU seconds per second of audio
// and voluntary context switches, the engine's against mpv's (whole process, no audio device).
void BM_RealTimePlaybackVsMpv(benchmark::State& state)
{
    constexpr double kSeconds = 60;
    MediaServerProcess server;
    const std::string url = server.url("tone_60s.mp3");
    platform::AudioSink::setFactory([] { return std::make_unique<platform::NullAudioSink>(); });
    Usage ours, theirs;
    for (auto _ : state) {
        const Usage before = selfUsage();
        playToTheEnd(QString::fromStdString(url), kSeconds);
        const Usage after = selfUsage();
        ours.cpuSeconds += after.cpuSeconds - before.cpuSeconds;
        ours.voluntarySwitches += after.voluntarySwitches - before.voluntarySwitches;
        const Usage t = runProcess({"mpv", "--no-config", "--really-quiet", "--no-terminal", "--ytdl=no",
                                    "--load-scripts=no", "--vo=null", "--no-video", "--ao=null", url});
        theirs.cpuSeconds += t.cpuSeconds;
        theirs.voluntarySwitches += t.voluntarySwitches;
    }
    platform::AudioSink::setFactory({});
    const double audio = kSeconds * double(state.iterations());
    state.counters["ours_cpu_per_audio_s"] = ours.cpuSeconds / audio;
    state.counters["mpv_cpu_per_audio_s"] = theirs.cpuSeconds / audio;
    state.counters["ratio"] = theirs.cpuSeconds > 0 ? ours.cpuSeconds / theirs.cpuSeconds : 0;
    state.counters["ours_vcsw_per_min"] = double(ours.voluntarySwitches) * 60 / audio;
    state.counters["mpv_vcsw_per_min"] = double(theirs.voluntarySwitches) * 60 / audio;
}
BENCHMARK(BM_RealTimePlaybackVsMpv)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The decode-only process of BM_DecodeFiveMinuteMp3.
    if (argc == 3 && std::strcmp(argv[1], "--decode-only") == 0) {
        platform::AudioSink::setFactory([] { return std::make_unique<FirstSampleSink>(); });
        decodeThroughQueue(readAll(QString::fromLocal8Bit(argv[2])));
        return 0;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    platform::AppHome::setOverride(home.path());
    platform::AppHome::ensureBaseFolders();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
