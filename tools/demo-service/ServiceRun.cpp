// The demo service: serves a small generated catalogue on the service host so that the
// application has something to play without the real service. Its front (main.cpp) has bound the
// port; this module makes the catalogue and serves it.
#include "ConfigRoutes.h"
#include "DemoP2PNetwork.h"
#include "DemoService.h"
#include "KeptSongs.h"
#include "ProbeConfig.h"
#include "ProbeLists.h"
#include "ProbePictures.h"
#include "ServiceEntry.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <thread>
#include <dlfcn.h>

namespace {

// The module that makes the songs, by its size and time of change: songs kept by another build
// are made again.
std::string makerStamp()
{
    Dl_info module{};
    if (dladdr(reinterpret_cast<void*>(&makerStamp), &module) == 0 || !module.dli_fname) {
        std::fprintf(stderr, "demo-service: the module's file is unknown: its songs are made anew\n");
        return "unknown " + std::to_string(std::time(nullptr));
    }
    std::error_code error;
    const std::filesystem::path path = module.dli_fname;
    const auto size = std::filesystem::file_size(path, error);
    const auto changed = std::filesystem::last_write_time(path, error).time_since_epoch().count();
    return std::to_string(size) + " " + std::to_string(changed);
}

// The 16 bytes of a hex hash.
std::string hashId(const std::string& hex)
{
    std::string id;
    for (size_t i = 0; i + 1 < hex.size() && id.size() < 16; i += 2)
        id.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return id;
}

// The songs (made, or read where an earlier start of this build kept them), the videos,
// and the peer-to-peer command server with two peers holding every song, named in the
// configuration's "p2pserver".
void makeCatalogue(DemoCatalogue& catalogue, DemoP2PNetwork& p2p)
{
    const KeptSongs kept(executableFolder() + "/media/songs", makerStamp());
    if (!catalogue.makeSongs(&kept))
        std::fprintf(stderr, "demo-service: serving without songs\n");
    if (!catalogue.loadVideos(envOr("MUBIX_DEMO_VIDEOS", executableFolder() + "/media")))
        std::fprintf(stderr, "demo-service: serving without music videos\n");

    if (p2p.start(std::atoi(envOr("MUBIX_P2P_PORT", "0").c_str()))) {
        p2p.addPeer(5001);
        p2p.addPeer(5002);
        for (const DemoSong& song : catalogue.songs())
            p2p.addFile(hashId(song.hash), [file = song.file] { return file ? file->bytes() : nullptr; });
        // MUBIX_DEMO_P2P_SERVERS names other command servers, such as a probe in front of
        // these peers that adds peers of its own.
        catalogue.setP2PServerList(envOr("MUBIX_DEMO_P2P_SERVERS", p2p.serverList()));
    } else {
        std::fprintf(stderr, "demo-service: no peer-to-peer command server\n");
    }
    // A new version on every start: the client replaces a document cached by an earlier run.
    catalogue.setConfigVersion(int(std::time(nullptr) & 0x7fffffff));
}

} // namespace

// The front blocked SIGINT and SIGTERM before any thread started; a thread of the service's own
// takes them and stops the server cleanly.
extern "C" __attribute__((visibility("default"))) int demoServiceRun(int argc, char** argv, int listening, int port,
                                                                     int bound)
{
    static_assert(std::is_same_v<decltype(&demoServiceRun), ServiceRun>);
    // The application's bundle (the service addresses of its configuration) is found beside
    // the executable, as the application finds it.
    QCoreApplication app(argc, argv);
    const std::string base = envOr("MUBIX_SERVICE", "http://127.0.0.1:8090");
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);

    DemoCatalogue catalogue = DemoCatalogue::standard();
    catalogue.setTrackerSalt(envOr("MUBIX_TRACKER_SALT", catalogue.trackerSalt()));
    // MUBIX_DEMO_CONFIG_BYTES grows the configuration document to that size (ProbeConfig).
    const std::string configBytes = envOr("MUBIX_DEMO_CONFIG_BYTES", "0");
    if (configBytes.find_first_not_of("0123456789") != std::string::npos || configBytes.size() > 12) {
        std::fprintf(stderr, "demo-service: MUBIX_DEMO_CONFIG_BYTES must be a number of bytes, not %s\n",
                     configBytes.c_str());
        return 2;
    }
    catalogue.setConfigBytes(std::stoull(configBytes));
    if (catalogue.configBytes() > 0)
        std::fprintf(stderr, "demo-service: the configuration document grown to %zu bytes\n", catalogue.configBytes());
    // MUBIX_DEMO_CONFIG names the way the configuration document is changed (ProbeConfig).
    const std::string configMode = envOr("MUBIX_DEMO_CONFIG", "");
    if (!ProbeConfig::forMode(std::string(), configMode)) {
        std::fprintf(stderr, "demo-service: MUBIX_DEMO_CONFIG must be one of %s, not %s\n", ProbeConfig::modeNames(),
                     configMode.c_str());
        return 2;
    }
    catalogue.setConfigMode(configMode);
    if (!configMode.empty())
        std::fprintf(stderr, "demo-service: the configuration document served as \"%s\"\n", configMode.c_str());

    // MUBIX_DEMO_LYRIC_WORDS serves every lyric as MUBIX_DEMO_LYRIC_ROWS rows (one by default) of
    // that many words (DemoLyrics).
    catalogue.setLyricWords(std::size_t(std::strtoull(envOr("MUBIX_DEMO_LYRIC_WORDS", "0").c_str(), nullptr, 10)));
    catalogue.setLyricRows(std::size_t(std::strtoull(envOr("MUBIX_DEMO_LYRIC_ROWS", "1").c_str(), nullptr, 10)));
    // MUBIX_DEMO_LYRIC_WORD_CHARACTERS serves every lyric as one word of that many letters, or
    // with MUBIX_DEMO_LYRIC_WORDS each word of that many.
    catalogue.setLyricWordCharacters(
        std::size_t(std::strtoull(envOr("MUBIX_DEMO_LYRIC_WORD_CHARACTERS", "0").c_str(), nullptr, 10)));
    // MUBIX_DEMO_SINGER_LIST_ATTRIBUTES gives the singer image list's root that many attributes.
    catalogue.setSingerListAttributes(
        std::size_t(std::strtoull(envOr("MUBIX_DEMO_SINGER_LIST_ATTRIBUTES", "0").c_str(), nullptr, 10)));
    // MUBIX_DEMO_SINGER_LIST grows the singer image list to some 8 MiB: "siblings" or "entries".
    const std::string singerList = envOr("MUBIX_DEMO_SINGER_LIST", "");
    if (!singerList.empty() && singerList != "siblings" && singerList != "entries") {
        std::fprintf(stderr, "demo-service: MUBIX_DEMO_SINGER_LIST must be siblings or entries, not %s\n",
                     singerList.c_str());
        return 2;
    }
    catalogue.setSingerListGrowth(singerList);

    // MUBIX_DEMO_LISTS names the answer given in place of the songs of the library's lists
    // (ProbeLists).
    const std::string listMode = envOr("MUBIX_DEMO_LISTS", "");
    if (!ProbeLists::isMode(listMode)) {
        std::fprintf(stderr, "demo-service: MUBIX_DEMO_LISTS must be one of %s, not %s\n", ProbeLists::modeNames(),
                     listMode.c_str());
        return 2;
    }
    catalogue.setListMode(listMode);
    if (!listMode.empty())
        std::fprintf(stderr, "demo-service: the songs of the library's lists served as \"%s\"\n", listMode.c_str());

    // MUBIX_DEMO_SPLASH names the launch splash reply the configuration offers
    // (ConfigRoutes::splashReply); without it none is offered.
    const std::string splashMode = envOr("MUBIX_DEMO_SPLASH", "");
    if (!splashMode.empty() && !ConfigRoutes::splashReply(catalogue, splashMode)) {
        std::fprintf(stderr, "demo-service: MUBIX_DEMO_SPLASH must be one of %s, not %s\n",
                     ConfigRoutes::splashModeNames(), splashMode.c_str());
        return 2;
    }
    catalogue.setSplashMode(splashMode);
    if (!splashMode.empty())
        std::fprintf(stderr, "demo-service: the launch splash served as \"%s\"\n", splashMode.c_str());

    // Accounts and cloud lists outlive the service: a registered user logs in again after a
    // restart and finds the songs of the lists.
    const std::string accounts = DemoAccounts::defaultPath();
    DemoService service(std::move(catalogue), accounts, listening);
    // On a port the service picks, the addresses it hands out name the port it bound.
    if (port != 0)
        service.setBaseUrl(base);
    if (service.usePort(bound) < 0) {
        std::fprintf(stderr, "demo-service: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }

    // The songs, the videos and the peers come after the port is bound: a client started beside
    // the service connects at once, and its requests wait in the queue until the service runs.
    DemoP2PNetwork p2p;
    makeCatalogue(service.catalogue(), p2p);
    service.catalogueMade();
    service.router().setLogging(true);
    // MUBIX_DEMO_PICTURES names an answer given in place of every picture (ProbePictures).
    const std::string pictures = envOr("MUBIX_DEMO_PICTURES", "");
    if (!pictures.empty()) {
        const std::optional<ProbePictures::Answer> answer = ProbePictures::forMode(pictures);
        if (!answer) {
            std::fprintf(stderr, "demo-service: MUBIX_DEMO_PICTURES must be %s, not %s\n", ProbePictures::modeNames(),
                         pictures.c_str());
            return 2;
        }
        service.router().setPictureAnswer(answer->body, answer->contentType);
        std::fprintf(stderr, "demo-service: every picture answered with %zu bytes of %s (%s)\n", answer->body->size(),
                     answer->contentType.c_str(), pictures.c_str());
    }

    std::thread stopper([&service, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        service.router().stop();
    });
    stopper.detach();

    // One line per song on standard output: its hash first, for scripts and benchmarks.
    for (const DemoSong& song : service.catalogue().songs())
        std::printf("%s %s - %s\n", song.hash.c_str(), song.singer.c_str(), song.title.c_str());
    std::fflush(stdout);
    for (const std::string& name : service.catalogue().videoNames())
        std::printf("video %s\n", service.catalogue().videoUrl(name).c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "demo-service: serving %zu songs at %s, peers through udp port %d\n",
                 service.catalogue().songs().size(), service.catalogue().baseUrl().c_str(), p2p.commandPort());
    std::fprintf(stderr, "demo-service: accounts in %s (demo account \"%s\", password \"%s\")\n", accounts.c_str(),
                 DemoAccounts::kDemoName, DemoAccounts::kDemoPassword);
    return service.router().run() ? 0 : 1;
}
