// Online playback, over songs made at build time (the test media):
// - the time from a play request to the first decoded sample reaching the sink, over a loopback
//   song service; and the same from fresh processes, the first request apart from the warm
//   ones, side by side with mpv asked over its IPC socket for the same song of the demo service;
// - the CPU time to decode a 5-minute MP3 through the stream parser and the audio queue, as a
//   whole process of its own that loads only them (decode_only_process.cpp), side by side with
//   the whole "ffmpeg -i file -f null -" process;
// - the CPU time per second of steady real-time playback and the voluntary context switches of a
//   loopback URL, the whole engine's process side by side with "mpv --ao=null" on the same URL.
#include "BenchHome.h"
#include "BenchMedia.h"
#include "BenchRun.h"
#include "catalogue/DownLoadUrlProtocol.h"
#include "library/SongInfo.h"
#include "platform/AudioSink.h"
#include "platform/NotificationCenter.h"
#include "platform/NullAudioSink.h"
#include "playback/EnginePlayControl.h"
#include "playback/LocalPlayback.h"
#include "playback/PlayState.h"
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
#include <QTimer>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A song of the test media (BenchMedia); empty when it is neither built nor can be made.
std::string mediaPath(const std::string& name)
{
    return BenchMedia::path(QString::fromStdString(name)).toStdString();
}

QString mediaFile(const char* name) { return QString::fromStdString(mediaPath(name)); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A sink that drops samples at once and notes when the first one came; then it ends the main
// thread's wait for it (waiter), which is not part of the time.
class FirstSampleSink : public platform::AudioSink {
public:
    static inline std::atomic<qint64> firstNs{0};
    static inline std::atomic<QEventLoop*> waiter{nullptr};
    bool open(int, int) override { return true; }
    void write(const qint16*, qint64 frames) override
    {
        qint64 none = 0;
        m_frames += frames;
        if (firstNs.compare_exchange_strong(none, std::chrono::steady_clock::now().time_since_epoch().count()))
            if (QEventLoop* loop = waiter.exchange(nullptr))
                QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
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
        // The service ends with this process, however it ends (the bound ends it at once).
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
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

// A record of the service's song (or of a made-up hash) as a list row gives it: online, with no
// address yet; each n names a record of its own.
SongInfoPtr onlineSong(int n, const QString& hash)
{
    auto song = std::make_shared<SongInfo>();
    song->setFileName(QStringLiteral("song%1").arg(n));
    song->setStrFileHash(hash.isEmpty() ? QStringLiteral("hash%1").arg(n) : hash);
    song->setStoreType(1);
    song->setDuration(30);
    return song;
}

// The play states after which a requested song sounds no more: it could not be opened, has no
// address, does not fit in memory, or its stream failed.
bool songFailed(int state)
{
    return state == PlayStateOpenFailed || state == PlayStateNoMemory || state == PlayStateNoURL ||
           state == PlayStateOnlineFailed;
}

// Asks the engine to play the song and returns the seconds until its first sample reached the
// sink, or a negative value when the engine announced that it cannot play it or no sample came
// within a minute; the song is stopped again before it returns.
double requestToFirstSample(musicplayengine& engine, const SongInfoPtr& song)
{
    FirstSampleSink::firstNs = 0;
    // The main thread waits in its event loop, as the application's does: what the play road
    // hands to it runs as soon as it is posted.
    QEventLoop loop;
    FirstSampleSink::waiter = &loop;
    std::atomic<bool> failed{false};
    const auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("PALY_STATE"), &loop, [&](const QString&, const QVariantMap& info) {
        if (songFailed(info.value(QStringLiteral("CurState")).toInt()) && !failed.exchange(true))
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const auto start = std::chrono::steady_clock::now();
    engine.prePlay(song, true);
    if (FirstSampleSink::firstNs == 0 && !failed)
        loop.exec();
    FirstSampleSink::waiter = nullptr;
    center->removeObserver(&loop);
    const qint64 firstNs = FirstSampleSink::firstNs;
    // The song is stopped before the next request, so that its sound is not counted.
    engine.stopAudio();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (firstNs == 0)
        return -1;
    const auto first = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(firstNs));
    return std::chrono::duration<double>(first - start).count();
}

void BM_FirstSampleAfterPlayRequest(benchmark::State& state)
{
    DemoService demo;
    std::unique_ptr<LoopbackService> fallback;
    QString hash = demo.firstSongHash();
    if (demo.baseUrl().isEmpty()) {
        const QByteArray song = readAll(mediaFile("tone_30s.mp3"));
        if (song.isEmpty()) {
            state.SkipWithError("neither the demo service nor the song tone_30s.mp3 is there");
            return;
        }
        fallback = std::make_unique<LoopbackService>(song);
        ServiceHost::setOverride(fallback->baseUrl());
        state.SetLabel("in-process loopback service");
    } else {
        ServiceHost::setOverride(demo.baseUrl());
        state.SetLabel("demo service");
    }
    DownLoadUrlProtocol::installSongURLServices();
    platform::AudioSink::setFactory([] { return std::make_unique<FirstSampleSink>(); });
    auto engine = musicplayengine::CreateSingleton();
    // Numbered on from one run to the next (repetitions run in this one process): each request
    // is a song the engine has not received yet, which it streams; a record of an earlier run
    // would play from the listening cache.
    static int n = 0;
    for (auto _ : state) {
        const double seconds = requestToFirstSample(*engine, onlineSong(++n, hash));
        if (seconds < 0) {
            state.SkipWithError("the engine did not play the song");
            break;
        }
        state.SetIterationTime(seconds);
    }
    engine.reset();
    musicplayengine::destroySingleton();
    platform::AudioSink::setFactory({});
    ServiceHost::setOverride(QString());
}
BENCHMARK(BM_FirstSampleAfterPlayRequest)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations(20));

struct Usage {
    double cpuSeconds = 0;
    long voluntarySwitches = 0;
    bool succeeded = false; // the program ran and ended with status 0
};

Usage usageOf(const rusage& u)
{
    return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            u.ru_nvcsw};
}

// Starts a program; its standard output goes to outFd when that is not -1.
pid_t startProcess(const std::vector<std::string>& args, int outFd = -1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // it ends with this process, however that ends
        if (outFd >= 0)
            dup2(outFd, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Runs a program to its end; its own resource usage.
Usage runProcess(const std::vector<std::string>& args)
{
    const pid_t pid = startProcess(args);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    Usage usage = usageOf(u);
    usage.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return usage;
}

// Runs a program to its end; what it wrote to its standard output.
std::string outputOf(const std::vector<std::string>& args)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = startProcess(args, fds[1]);
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return out;
}

// Runs both sides once an iteration, the first of them in turns (on a shared machine the load
// moves); false, at once, when a side fails.
bool inTurns(benchmark::State& state, const std::function<bool()>& ours, const std::function<bool()>& theirs)
{
    bool oursFirst = true;
    for (auto _ : state) {
        const bool ok = oursFirst ? ours() && theirs() : theirs() && ours();
        oursFirst = !oursFirst;
        if (!ok)
            return false;
    }
    return true;
}

// Both whole processes: the engine's decode road alone (decode_only_process.cpp) and the ffmpeg
// command, in turns (on a shared machine the load moves); the counters are medians. Each also
// decodes a 1-second song: what that costs is mostly the process's start, which on a slow
// machine weighs as much as the 5 minutes of decoding.
void BM_DecodeFiveMinuteMp3(benchmark::State& state)
{
    const std::string decoder =
        QCoreApplication::applicationDirPath().toStdString() + "/bench_decode_only_process";
    struct Runs {
        std::vector<double> cpu, switches, startCpu;
    } ours, theirs;
    const std::string longSong = mediaPath("tone_300s.mp3");
    const std::string shortSong = mediaPath("tone_1s.mp3");
    if (longSong.empty() || shortSong.empty()) {
        state.SkipWithError("the songs tone_300s.mp3 and tone_1s.mp3 are not there");
        return;
    }
    const auto run = [&](Runs& runs, const std::function<std::vector<std::string>(const std::string&)>& command) {
        const Usage u = runProcess(command(longSong));
        const Usage start = runProcess(command(shortSong));
        runs.cpu.push_back(u.cpuSeconds);
        runs.switches.push_back(double(u.voluntarySwitches));
        runs.startCpu.push_back(start.cpuSeconds);
        return u.succeeded && start.succeeded;
    };
    const auto oursCommand = [&](const std::string& path) { return std::vector<std::string>{decoder, path}; };
    const auto theirCommand = [](const std::string& path) {
        return std::vector<std::string>{"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-f", "null", "-"};
    };
    if (!inTurns(state, [&] { return run(ours, oursCommand); }, [&] { return run(theirs, theirCommand); })) {
        state.SkipWithError("a decoder did not decode the songs (bench_decode_only_process or ffmpeg)");
        return;
    }
    state.counters["ours_cpu_s"] = median(ours.cpu);
    state.counters["ffmpeg_cpu_s"] = median(theirs.cpu);
    state.counters["ratio"] = median(theirs.cpu) > 0 ? median(ours.cpu) / median(theirs.cpu) : 0;
    state.counters["ours_1s_song_cpu_s"] = median(ours.startCpu);
    state.counters["ffmpeg_1s_song_cpu_s"] = median(theirs.startCpu);
    state.counters["ours_vcsw"] = median(ours.switches);
    state.counters["ffmpeg_vcsw"] = median(theirs.switches);
}
BENCHMARK(BM_DecodeFiveMinuteMp3)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

// A server of the folder of a song in a process of its own, so that its work counts for neither
// player.
class MediaServerProcess {
public:
    explicit MediaServerProcess(const std::string& song)
    {
        const std::string folder = std::filesystem::path(song).parent_path().string();
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            httplib::Server server;
            server.set_mount_point("/", folder);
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

// The test medium of a tone of that many seconds.
std::string songOf(double seconds) { return "tone_" + std::to_string(int(seconds)) + "s.mp3"; }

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

// What a running process has cost so far, all its threads: its CPU clock (to the nanosecond,
// ended threads included) and the voluntary switches of the threads alive.
Usage usageSoFar(pid_t pid)
{
    Usage u;
    clockid_t clock;
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &t) == 0)
        u.cpuSeconds = double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                u.voluntarySwitches += std::atol(line.c_str() + std::strlen("voluntary_ctxt_switches:"));
    }
    return u;
}

// Real-time playback of MP3 from a loopback URL, the engine's whole process (this program with
// --play-through) beside mpv's ("mpv --ao=null"), each to the song's end, both on the same
// 60-second tone of the same server. What a second of steady playback costs is the slope of the
// whole process's CPU time between two instants of its run, 10 s and 55 s after its start: the
// start of the process, its libraries, its first request and its end lie outside and drop out,
// exactly (two runs of different lengths would leave the spread of two starts in the slope). The
// runs take turns (on a shared machine the load moves); the counters are medians over the rounds,
// "ratio" the ratio of the two medians and "round_ratio" the median of each round's own ratio
// (both players measured back to back, under one load).
void BM_RealTimePlaybackVsMpv(benchmark::State& state)
{
    // A smoke run plays a song of 4 s, its slope taken from 1 s to 3.5 s.
    const double kSong = bench::smoke() ? 4 : 60;
    const double kFrom = bench::smoke() ? 1 : 10;
    const double kTo = bench::smoke() ? 3.5 : 55;
    const std::string song = mediaPath(songOf(kSong));
    if (song.empty()) {
        state.SkipWithError("the song of the benchmark is not there");
        return;
    }
    MediaServerProcess server(song);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string url = server.url(songOf(kSong));
    const std::vector<std::string> oursCommand{self, "--play-through", url, std::to_string(kSong)};
    const std::vector<std::string> theirCommand{"mpv",       "--no-config",       "--really-quiet", "--no-terminal",
                                                "--ytdl=no", "--load-scripts=no", "--vo=null",      "--no-video",
                                                "--ao=null", url};
    struct Slopes {
        std::vector<double> cpu, switches, wholeCpu;
    } ours, theirs;
    const auto run = [&](Slopes& slopes, const std::vector<std::string>& command) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = startProcess(command);
        std::this_thread::sleep_until(start + std::chrono::duration<double>(kFrom));
        const Usage before = usageSoFar(pid);
        std::this_thread::sleep_until(start + std::chrono::duration<double>(kTo));
        const Usage after = usageSoFar(pid);
        int status = 0;
        rusage u{};
        wait4(pid, &status, 0, &u);
        slopes.cpu.push_back((after.cpuSeconds - before.cpuSeconds) / (kTo - kFrom));
        slopes.switches.push_back(double(after.voluntarySwitches - before.voluntarySwitches) * 60 / (kTo - kFrom));
        slopes.wholeCpu.push_back(usageOf(u).cpuSeconds);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    if (!inTurns(state, [&] { return run(ours, oursCommand); }, [&] { return run(theirs, theirCommand); })) {
        state.SkipWithError("a player did not play the song to its end");
        return;
    }
    std::vector<double> roundRatios;
    for (size_t i = 0; i < std::min(ours.cpu.size(), theirs.cpu.size()); ++i)
        if (theirs.cpu[i] > 0)
            roundRatios.push_back(ours.cpu[i] / theirs.cpu[i]);
    state.counters["ours_cpu_per_audio_s"] = median(ours.cpu);
    state.counters["mpv_cpu_per_audio_s"] = median(theirs.cpu);
    state.counters["ratio"] = median(theirs.cpu) > 0 ? median(ours.cpu) / median(theirs.cpu) : 0;
    state.counters["round_ratio"] = median(roundRatios);
    state.counters["ours_vcsw_per_min"] = median(ours.switches);
    state.counters["mpv_vcsw_per_min"] = median(theirs.switches);
    state.counters["ours_60s_song_cpu_s"] = median(ours.wholeCpu);
    state.counters["mpv_60s_song_cpu_s"] = median(theirs.wholeCpu);
}
BENCHMARK(BM_RealTimePlaybackVsMpv)->Unit(benchmark::kSecond)->Iterations(bench::iterations(5));

// How long after a player is up its first request comes, for either player: a listener's first
// tap comes no sooner.
constexpr auto kFirstRequestAfter = std::chrono::milliseconds(300);

// mpv idling in a process of its own and asked over its IPC socket to play a URL; its sound goes
// as raw samples into a FIFO, so the first bytes read there after a request are its first sample.
class IdleMpv {
public:
    explicit IdleMpv(const std::string& dir)
        : m_fifo(dir + "/mpv.pcm")
        , m_socketPath(dir + "/mpv.sock")
    {
        unlink(m_fifo.c_str());
        unlink(m_socketPath.c_str());
        if (mkfifo(m_fifo.c_str(), 0600) != 0)
            return;
        m_pid = startProcess({"mpv", "--no-config", "--really-quiet", "--no-terminal", "--ytdl=no", "--load-scripts=no",
                              "--vo=null", "--no-video", "--idle=yes", "--input-ipc-server=" + m_socketPath, "--ao=pcm",
                              "--ao-pcm-file=" + m_fifo, "--ao-pcm-waveheader=no"});
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_socketPath.c_str(), sizeof address.sun_path - 1);
        for (int i = 0; i < 3000 && m_socket < 0; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                m_socket = fd;
                break;
            }
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // An answered question says the player is up and idle.
        if (m_socket >= 0 && !(command(R"({"command":["get_property","idle-active"],"request_id":1})")
                               && waitForAnswer("\"request_id\":1")))
            closeSocket();
        std::this_thread::sleep_for(kFirstRequestAfter);
    }
    ~IdleMpv()
    {
        if (m_socket >= 0)
            command(R"({"command":["quit"]})");
        closeSocket();
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        unlink(m_fifo.c_str());
        unlink(m_socketPath.c_str());
    }
    bool ready() const { return m_socket >= 0; }

    // Seconds from the request to the first sample, or a negative value when none came within
    // a minute; the song is stopped again before it returns.
    double requestToFirstSample(const std::string& url)
    {
        std::atomic<qint64> firstNs{0};
        std::thread reader([&] {
            const int fd = open(m_fifo.c_str(), O_RDONLY);
            char buf[65536];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0)
                firstNs = std::chrono::steady_clock::now().time_since_epoch().count();
            while (n > 0)
                n = read(fd, buf, sizeof buf);
            close(fd);
        });
        const auto start = std::chrono::steady_clock::now();
        command(R"({"command":["loadfile",")" + url + R"("]})");
        while (firstNs == 0 && std::chrono::steady_clock::now() - start < std::chrono::minutes(1))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // mpv closes its output when it stops; a writer of our own ends a reader still waiting.
        command(R"({"command":["stop"]})");
        if (firstNs == 0)
            close(open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK));
        reader.join();
        drainAnswers();
        if (firstNs == 0)
            return -1;
        const auto first = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(firstNs.load()));
        return std::chrono::duration<double>(first - start).count();
    }

private:
    bool command(const std::string& json)
    {
        const std::string line = json + "\n";
        return send(m_socket, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    }
    bool waitForAnswer(const std::string& mark)
    {
        std::string answers;
        char buf[4096];
        while (answers.find(mark) == std::string::npos) {
            const ssize_t n = recv(m_socket, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            answers.append(buf, size_t(n));
        }
        return true;
    }
    // Answers and events that nobody reads would fill the socket in the end.
    void drainAnswers()
    {
        char buf[4096];
        while (recv(m_socket, buf, sizeof buf, MSG_DONTWAIT) > 0) {
        }
    }
    void closeSocket()
    {
        if (m_socket >= 0)
            close(m_socket);
        m_socket = -1;
    }

    std::string m_fifo;
    std::string m_socketPath;
    pid_t m_pid = -1;
    int m_socket = -1;
};

// From a play request to the first sample, the engine's beside mpv's, both in fresh processes
// against the demo service: the first request of each process (what only the first pays), the
// warm ones after it (the same song from records of their own, as from another list), and
// replays (the record just stopped asked for again, as a second tap on its row: the song came
// whole before its stop, so the listening cache plays it). mpv is asked for the song's URL each
// time. Each iteration runs both, in turns; the counters are medians, beside each row's worst round.
constexpr int kWarm = 5;
constexpr int kReplays = 5;

void BM_FirstSampleBesideMpv(benchmark::State& state)
{
    constexpr int kRequests = 1 + kWarm + kReplays;
    DemoService demo;
    if (demo.baseUrl().isEmpty() || demo.firstSongHash().isEmpty()) {
        state.SkipWithError("the demo service is not built");
        return;
    }
    const std::string base = demo.baseUrl().toStdString();
    const std::string hash = demo.firstSongHash().toStdString();
    const std::string songUrl = base + "/songs/" + hash + ".mp3";
    struct Rows {
        std::vector<double> first, warm, replay;
        bool take(const std::vector<double>& ms)
        {
            if (ms.size() != kRequests || *std::min_element(ms.begin(), ms.end()) < 0)
                return false;
            first.push_back(ms[0]);
            warm.push_back(median({ms.begin() + 1, ms.begin() + 1 + kWarm}));
            replay.push_back(median({ms.begin() + 1 + kWarm, ms.end()}));
            return true;
        }
    } ours, theirs;
    const auto runOurs = [&] {
        std::istringstream out(outputOf({"/proc/self/exe", "--first-samples", base, hash}));
        std::vector<double> ms;
        for (double t; out >> t;)
            ms.push_back(t);
        return ours.take(ms);
    };
    const auto runTheirs = [&] {
        IdleMpv mpv(workDir().path().toStdString());
        std::vector<double> ms;
        for (int i = 0; mpv.ready() && i < kRequests; ++i)
            ms.push_back(mpv.requestToFirstSample(songUrl) * 1000);
        return theirs.take(ms);
    };
    if (!inTurns(state, runOurs, runTheirs)) {
        state.SkipWithError("a player did not play the song");
        return;
    }
    // Besides the ratio of the medians, the worst ratio of one round (both players in turns,
    // under one load): every round's requests met the ratio when it does.
    const auto row = [&](const char* name, const std::vector<double>& o, const std::vector<double>& m) {
        state.counters[std::string("ours_") + name + "_ms"] = median(o);
        state.counters[std::string("mpv_") + name + "_ms"] = median(m);
        state.counters[std::string(name) + "_ratio"] = median(o) / median(m);
        double worst = 0;
        for (size_t i = 0; i < std::min(o.size(), m.size()); ++i)
            worst = std::max(worst, o[i] / m[i]);
        state.counters[std::string(name) + "_worst_round_ratio"] = worst;
    };
    row("first", ours.first, theirs.first);
    row("warm", ours.warm, theirs.warm);
    row("replay", ours.replay, theirs.replay);
}
BENCHMARK(BM_FirstSampleBesideMpv)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

// Plays the service's song in this fresh process, a line of milliseconds for each request: the
// first the engine has seen, kWarm from new records, then kReplays of the last record, each right
// after it stopped. The engine starts as the application starts it and readies for the first
// song as the application does once the song's row shows; the request comes a listener's moment
// later (kFirstRequestAfter).
void printFirstSamples(const char* serviceBase, const char* hash)
{
    ServiceHost::setOverride(QString::fromLatin1(serviceBase));
    DownLoadUrlProtocol::installSongURLServices();
    platform::AudioSink::setFactory([] { return std::make_unique<FirstSampleSink>(); });
    auto engine = musicplayengine::CreateSingleton();
    EnginePlayControl::install(); // local play, of the listening cache's files among others
    engine->prepareForFirstSong(); // as the application does when the song's row shows
    std::this_thread::sleep_for(kFirstRequestAfter);
    SongInfoPtr song;
    for (int i = 1; i <= 1 + kWarm + kReplays; ++i) {
        if (i <= 1 + kWarm)
            song = onlineSong(i, QString::fromLatin1(hash));
        std::printf("%.3f\n", requestToFirstSample(*engine, song) * 1000);
    }
    std::fflush(stdout);
    EnginePlayControl::uninstall();
    engine.reset();
    musicplayengine::destroySingleton();
    LocalPlayback::reset();
    platform::AudioSink::setFactory({});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The library database is there as the application makes it at its start: the listening
    // cache keeps its rows in it.
    BenchHome home;
    // The engine's process of BM_FirstSampleBesideMpv: milliseconds of each request, a line each.
    if (argc == 4 && std::strcmp(argv[1], "--first-samples") == 0) {
        printFirstSamples(argv[2], argv[3]);
        return 0;
    }
    // The engine's process of BM_RealTimePlaybackVsMpv: plays the URL to its end in real time.
    if (argc == 4 && std::strcmp(argv[1], "--play-through") == 0) {
        platform::AudioSink::setFactory([] { return std::make_unique<platform::NullAudioSink>(); });
        playToTheEnd(QString::fromLatin1(argv[2]), std::atof(argv[3]));
        platform::AudioSink::setFactory({});
        return 0;
    }
    if (!home.ready())
        return 1;
    return bench::run(argc, argv);
}
