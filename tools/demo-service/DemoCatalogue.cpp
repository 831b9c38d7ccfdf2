/*
 * Builds the demo's catalogue and answers lookups in it: tone songs, singer names, service
 * addresses and music videos. standard() lists songs without files; makeSongs() then takes their
 * files from the kept ones or generates each MP3, whose MD5 becomes the hash that songByHash() and
 * songFileUrl() work with. loadVideos() opens the videos, and LazyFile reads their bytes when
 * asked. songByHash() hands out a pointer into m_songs, so songs have to be added before lookups
 * begin.
 */
#include "DemoCatalogue.h"

#include <filesystem>

#include "DemoFile.h"
#include "DemoSongSet.h"
#include "DemoText.h"
#include "KeptSongs.h"
#include "ToneSongMaker.h"
#include "platform/AppBundle.h"
#include "settings/CDNXMLParser.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace Qt::StringLiterals;

namespace {

// A motif played `times` times over.
std::vector<int> repeat(const std::vector<int>& motif, int times)
{
    // The first demo song's 14-note motif played 3 times gives 42 notes, which at 0.5 seconds each
    // last 21 seconds.
    std::vector<int> notes;
    for (int i = 0; i < times; ++i)
        notes.insert(notes.end(), motif.begin(), motif.end());
    return notes;
}

DemoSong song(std::string title, std::string singer, std::vector<int> notes, double noteSeconds)
{
    DemoSong s;
    s.title = std::move(title);
    s.singer = std::move(singer);
    s.notes = std::move(notes);
    s.noteSeconds = noteSeconds;
    return s;
}

// The song's file made by maker; empty (and why on stderr) when it cannot be made.
std::string make(ToneSongMaker& maker, const DemoSong& s)
{
    std::string mp3 = maker.make(s);
    // An empty result is the sign of failure; the reason stays in the maker, so it is read from
    // the same one.
    if (mp3.empty())
        std::fprintf(stderr, "demo-service: cannot make \"%s\": %s\n", s.title.c_str(), maker.error().c_str());
    return mp3;
}

} // namespace

DemoCatalogue DemoCatalogue::standard()
{
    DemoCatalogue catalogue;
    // Between 20 and 40 seconds each: long enough to seek in, short enough to make at start-up.
    catalogue.m_songs = {
        song("Demo Tone 1", "Demo Band", repeat({60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62}, 3), 0.5),
        song("Demo Tone 2", "Demo Band", repeat({57, 60, 64, 69, 64, 60, 55, 59, 62, 67, 62, 59}, 5), 0.4),
        song("Demo Tone 3", "Demo Trio", repeat({67, 64, 65, 62, 64, 60, 62, 55}, 4), 0.9),
    };
    for (DemoSong& s : DemoSongSet::more())
        catalogue.m_songs.push_back(std::move(s));
    return catalogue;
}

bool DemoCatalogue::makeSongs(const KeptSongs* kept)
{
    // Captures nothing and sets up its own maker, so it does not depend on this call still running
    // when a kept file has to be made again later.
    const auto remake = [](const DemoSong& s) {
        ToneSongMaker maker;
        return make(maker, s);
    };
    if (kept && kept->read(m_songs, remake))
        return true;
    for (DemoSong& s : m_songs) {
        ToneSongMaker maker;
        std::string mp3 = make(maker, s);
        if (mp3.empty())
            return false;
        // setFile() takes the bytes, while the length and bit rate come from the maker, so the
        // maker must still be the one that made this song.
        s.setFile(std::move(mp3));
        s.timeLength = maker.seconds();
        s.bitRate = maker.bitRate();
    }
    // Failing to keep the songs costs only time at the next start; this run has its files, so the
    // result is still true.
    if (kept && !kept->write(m_songs))
        std::fprintf(stderr, "demo-service: the songs made could not be kept for the next start\n");
    return true;
}

void DemoSong::setFile(std::string bytes)
{
    // Hash and size are taken before the bytes are moved into the held file; afterwards the string
    // no longer has them.
    hash = DemoText::md5Hex(bytes);
    fileSize = bytes.size();
    file = LazyFile::held(std::move(bytes));
}

void DemoCatalogue::setBaseUrl(const std::string& baseUrl)
{
    m_baseUrl = baseUrl;
    while (!m_baseUrl.empty() && m_baseUrl.back() == '/')
        m_baseUrl.pop_back();
}

const DemoSong* DemoCatalogue::songByHash(const std::string& hash) const
{
    const std::string wanted = DemoText::lower(hash);
    for (const DemoSong& s : m_songs) {
        // A song without a file has an empty hash; without the first test an empty request would
        // match it.
        if (!s.hash.empty() && s.hash == wanted)
            return &s;
    }
    return nullptr;
}

std::string DemoCatalogue::songFileUrl(const DemoSong& song) const { return url(kSongsPath + song.hash + ".mp3"); }

std::vector<std::string> DemoCatalogue::singerNames() const
{
    std::vector<std::string> names;
    for (const DemoSong& s : m_songs) {
        if (std::find(names.begin(), names.end(), s.singer) == names.end())
            names.push_back(s.singer);
    }
    return names;
}

// The services are those of the application's own configuration document, each a path on the
// service's host: the client started without the service and the service agree on every
// address. Read once, from the application's bundle.
const std::vector<DemoCatalogue::ServicePath>& DemoCatalogue::servicePaths()
{
    // The static is filled by the first call, and the language makes other threads wait for it. An
    // empty result after a failed read is kept too, so the file is not tried again.
    static const std::vector<ServicePath> paths = [] {
        std::vector<ServicePath> read;
        const QString path = platform::AppBundle::resourcePath(QStringLiteral("config.xml"));
        QFile file(path);
        const auto parsed = file.open(QIODevice::ReadOnly) ? CDNXMLParser::initWithData(file.readAll()) : std::nullopt;
        if (parsed) {
            for (auto it = parsed->allUrlDict().cbegin(); it != parsed->allUrlDict().cend(); ++it) {
                // Only addresses given as a path on this host are taken; the two flags record
                // whether the entry also has a "cdn" or "src" attribute.
                if (it->var.startsWith(u'/'))
                    read.push_back({it.key().toStdString(), it->var.toStdString(), it->cdnDict.contains(u"cdn"_s),
                                    it->cdnDict.contains(u"src"_s)});
            }
        }
        if (read.empty())
            std::fprintf(stderr, "demo-service: no service addresses in the bundle's config.xml (%s)\n",
                         qPrintable(path));
        return read;
    }();
    return paths;
}

bool DemoCatalogue::loadVideos(const std::string& folder)
{
    // With an error code, a missing folder gives an empty listing instead of an exception, and the
    // result is then false unless videos were loaded before.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".mp4")
            continue;
        // Opened now: a video whose file goes after the start is still served.
        auto in = std::make_shared<std::ifstream>(entry.path(), std::ios::binary);
        if (!*in) {
            std::fprintf(stderr, "demo-service: cannot open the video %s\n", entry.path().c_str());
            continue;
        }
        // The lambda shares ownership of the stream, which keeps the file open for as long as the
        // LazyFile holds the lambda.
        m_videos.emplace_back(entry.path().filename().string(),
                              std::make_shared<const LazyFile>([in] { return DemoFile::read(*in); }));
    }
    // Directory order is unspecified, so sorting by name gives the same list on each start.
    std::sort(m_videos.begin(), m_videos.end());
    return !m_videos.empty();
}

std::shared_ptr<const std::string> DemoCatalogue::videoByName(const std::string& name) const
{
    for (const auto& [n, file] : m_videos)
        if (n == name)
            return file->bytes();
    return nullptr;
}

std::vector<std::string> DemoCatalogue::videoNames() const
{
    std::vector<std::string> names;
    for (const auto& v : m_videos)
        names.push_back(v.first);
    return names;
}
