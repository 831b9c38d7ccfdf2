// Online playback: time from a play request to the first decoded sample reaching the sink, over
// a loopback song service; and the CPU time to decode a 5-minute MP3 through the stream parser
// and the audio queue, side by side with "ffmpeg -f null -" on the same file.
#include "catalogue/DownLoadUrlProtocol.h"
#include "library/SongInfo.h"
#include "platform/AppHome.h"
#include "platform/AudioSink.h"
#include "playback/AudioFileStream.h"
#include "playback/AudioQueue.h"
#include "playback/musicplayengine.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceHost.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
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

QString makeTone(double seconds, const QString& name)
{
    const QString path = workDir().filePath(name);
    if (!QFile::exists(path))
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ac", "2", "-c:a",
                           "libmp3lame", "-b:a", "128k", path});
    return path;
}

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
    explicit LoopbackService(const QByteArray& song) : m_song(song)
    {
        m_server.Get("/i/", [this](const httplib::Request&, httplib::Response& res) {
            QJsonObject o{{"status", 1}, {"url", QStringLiteral("http://127.0.0.1:%1/song.mp3").arg(m_port)},
                          {"timeLength", 30}};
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
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/demo-service/demo-service");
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
        const auto match = QRegularExpression(QStringLiteral("^([0-9a-f]{32}) "),
                                              QRegularExpression::MultilineOption)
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
        fallback = std::make_unique<LoopbackService>(readAll(makeTone(30, QStringLiteral("first.mp3"))));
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
        const auto first = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(FirstSampleSink::firstNs.load()));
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

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of "ffmpeg -i file -f null -", measured from its own resource usage.
double ffmpegCpuSeconds(const QString& path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const QByteArray p = path.toLocal8Bit();
        execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-i", p.constData(), "-f", "null", "-",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Parses the song from memory and plays it through the audio queue into a sink that drops it.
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
    AudioFileStream* parserPtr = nullptr;
    auto parser = AudioFileStream::open(
        fourCC("MPG3"), source, [](AudioFileStream::Property) {},
        [&](const char* bytes, quint32, quint32 count, const AudioStreamPacketDescription* d) {
            if (!queue) {
                AudioQueue::newOutput(parserPtr->dataFormat(), [&](AudioQueue*, AudioQueue::Buffer* b) {
                    std::lock_guard<std::mutex> l(mutex);
                    free.push_back(b);
                    if (free.size() >= 16)
                        returned.notify_all();
                }, &queue);
                for (int i = 0; i < 64; ++i) {
                    AudioQueue::Buffer* b = nullptr;
                    queue->allocateBuffer(parserPtr->packetSizeUpperBound(), &b);
                    free.push_back(b);
                }
                queue->start();
            }
            for (quint32 i = 0; i < count; ++i) {
                AudioQueue::Buffer* b;
                {
                    // Refilled in batches, as the engine does.
                    std::unique_lock<std::mutex> l(mutex);
                    if (free.empty())
                        returned.wait(l, [&] { return free.size() >= 16; });
                    b = free.back();
                    free.pop_back();
                }
                std::memcpy(b->audioData.data(), bytes + d[i].mStartOffset, d[i].mDataByteSize);
                b->audioDataByteSize = d[i].mDataByteSize;
                AudioStreamPacketDescription one = d[i];
                one.mStartOffset = 0;
                queue->enqueueBuffer(b, 1, &one);
            }
        });
    parserPtr = parser.get();
    while (parser->parseNext() == AudioFileStream::Ok) {
    }
    {
        std::unique_lock<std::mutex> l(mutex);
        returned.wait(l, [&] { return free.size() == 64; });
    }
}

void BM_DecodeFiveMinuteMp3(benchmark::State& state)
{
    const QString path = makeTone(300, QStringLiteral("five.mp3"));
    const QByteArray song = readAll(path);
    platform::AudioSink::setFactory([] { return std::make_unique<FirstSampleSink>(); });
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        decodeThroughQueue(song);
        ours += processCpuSeconds() - before;
        theirs += ffmpegCpuSeconds(path);
    }
    platform::AudioSink::setFactory({});
    state.counters["ours_cpu_s"] = ours / double(state.iterations());
    state.counters["ffmpeg_cpu_s"] = theirs / double(state.iterations());
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_DecodeFiveMinuteMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    platform::AppHome::setOverride(home.path());
    platform::AppHome::ensureBaseFolders();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
