#pragma once

#include "LazyFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class KeptSongs;

// Everything the demo service knows about its catalogue, in one place: the songs with their
// files, the singer library and the addresses the configuration document hands out. Built once
// at start-up and never changed afterwards, so route handlers read it from any thread.
struct DemoSong {
    std::string title;
    std::string singer;
    std::vector<int> notes;   // MIDI note numbers, played one after the other
    double noteSeconds = 0.5; // length of one note
    std::string hash;         // md5 of the file, lower-case hex
    std::size_t fileSize = 0; // bytes of the file
    // The file itself: made at hand, or read from where an earlier start kept it when first
    // asked for.
    std::shared_ptr<const LazyFile> file;
    double timeLength = 0; // seconds
    int bitRate = 0;       // bits per second

    // Gives the song a file made at hand, with its size and hash.
    void setFile(std::string bytes);
};

class DemoCatalogue {
public:
    // The demo's songs and singers; songs carry no file until makeSongs() ran.
    static DemoCatalogue standard();

    // Generates every song's file and hash; false (with a message on stderr) when the MP3
    // encoder is missing, leaving the catalogue without files. With kept songs, the files are
    // taken from there when it holds them (each read when first asked for, and made again then
    // if it is not the song kept), and else made and kept there.
    bool makeSongs(const KeptSongs* kept = nullptr);

    // The address the client reaches the service at, without a trailing "/".
    void setBaseUrl(const std::string& baseUrl);
    const std::string& baseUrl() const { return m_baseUrl; }
    std::string url(const std::string& path) const { return m_baseUrl + path; }

    const std::vector<DemoSong>& songs() const { return m_songs; }
    // Adds a song with its file made elsewhere (benchmarks serve large files).
    void addSong(DemoSong song) { m_songs.push_back(std::move(song)); }
    // The server list text of the peer-to-peer command server ("p2pserver"); empty for none.
    void setP2PServerList(const std::string& list) { m_p2pServerList = list; }
    const std::string& p2pServerList() const { return m_p2pServerList; }
    // The demo music videos (name -> MP4 bytes), from a folder of "*.mp4" files: each is opened
    // now and read when first asked for.
    bool loadVideos(const std::string& folder);
    // The video's bytes; null for a name the catalogue lacks or a file that could not be read.
    std::shared_ptr<const std::string> videoByName(const std::string& name) const;
    std::string videoUrl(const std::string& name) const { return url(kVideosPath + name); }
    std::vector<std::string> videoNames() const;
    // The song whose file has this hash (compared without case), or nullptr.
    const DemoSong* songByHash(const std::string& hash) const;
    // Where a song's file is served.
    std::string songFileUrl(const DemoSong& song) const;

    // Version of the configuration document; raised on every start so that a client holding
    // the document of an earlier run (perhaps at another address) fetches the current one.
    int configVersion() const { return m_configVersion; }
    void setConfigVersion(int version) { m_configVersion = version; }
    // Size the configuration document is grown to (ProbeConfig); 0 serves it as it is.
    std::size_t configBytes() const { return m_configBytes; }
    void setConfigBytes(std::size_t bytes) { m_configBytes = bytes; }
    // The way the configuration document is changed for a probe (ProbeConfig::forMode); empty
    // serves it as it is.
    const std::string& configMode() const { return m_configMode; }
    void setConfigMode(const std::string& mode) { m_configMode = mode; }

    // Words of each row every lyric is served as, for a probe (DemoLyrics::wordyRows); 0 serves
    // the songs' own lyrics. Rows of them: at least one.
    std::size_t lyricWords() const { return m_lyricWords; }
    void setLyricWords(std::size_t words) { m_lyricWords = words; }
    std::size_t lyricRows() const { return m_lyricRows; }
    void setLyricRows(std::size_t rows) { m_lyricRows = rows > 0 ? rows : 1; }
    // Letters of the one word every lyric is served as, for a probe (DemoLyrics::longWordRow), or
    // of each of the words above; 0 serves the songs' own lyrics.
    std::size_t lyricWordCharacters() const { return m_lyricWordCharacters; }
    void setLyricWordCharacters(std::size_t characters) { m_lyricWordCharacters = characters; }

    // Attributes the singer image list's root is given, for a probe (ProbeConfig::withAttributes);
    // 0 serves it as it is.
    std::size_t singerListAttributes() const { return m_singerListAttributes; }
    void setSingerListAttributes(std::size_t count) { m_singerListAttributes = count; }
    // What the singer image list is grown by to some 8 MiB, for a probe: "siblings" (empty
    // elements after its entries) or "entries" (more image entries); empty serves it as it is.
    const std::string& singerListGrowth() const { return m_singerListGrowth; }
    void setSingerListGrowth(const std::string& growth) { m_singerListGrowth = growth; }

    // The answer given in place of the songs of the library's song lists, for a probe
    // (ProbeLists::forMode); empty or "plain" serves their own songs.
    const std::string& listMode() const { return m_listMode; }
    void setListMode(const std::string& mode) { m_listMode = mode; }

    // The launch splash reply the configuration offers, for a probe (ConfigRoutes::splashReply);
    // empty offers none.
    const std::string& splashMode() const { return m_splashMode; }
    void setSplashMode(const std::string& mode) { m_splashMode = mode; }

    int singerLibraryVersion() const { return 1; }
    // Every singer of the songs, once each, in catalogue order.
    std::vector<std::string> singerNames() const;

    // Salt of the song tracker's signature: a setting ($MUBIX_TRACKER_SALT in main), with the
    // value the client is built with as default.
    const std::string& trackerSalt() const { return m_trackerSalt; }
    void setTrackerSalt(const std::string& salt) { m_trackerSalt = salt; }

    // The catalogue service paths the configuration document names (key, path on this host):
    // those of the application's bundled "config.xml".
    struct ServicePath {
        std::string key;
        std::string path;
        bool cdn; // also given as the "cdn" attribute
        bool src; // also given as the "src" attribute
    };
    static const std::vector<ServicePath>& servicePaths();

    static constexpr const char* kConfigPath = "/new/app/i/config.php";
    static constexpr const char* kSingerPath = "/new/app/i/singer.php";
    static constexpr const char* kRegionPath = "/check/isCn";
    static constexpr const char* kTrackerPath = "/i/";
    static constexpr const char* kSongsPath = "/songs/";
    static constexpr const char* kVideosPath = "/videos/";

private:
    std::vector<DemoSong> m_songs;
    std::string m_baseUrl = "http://127.0.0.1:8090";
    int m_configVersion = 1;
    std::size_t m_configBytes = 0;
    std::string m_configMode;
    std::size_t m_lyricWords = 0;
    std::size_t m_lyricRows = 1;
    std::size_t m_lyricWordCharacters = 0;
    std::size_t m_singerListAttributes = 0;
    std::string m_singerListGrowth;
    std::string m_listMode;
    std::string m_splashMode;
    std::string m_trackerSalt = "vormelt";
    std::string m_p2pServerList;
    std::vector<std::pair<std::string, std::shared_ptr<const LazyFile>>> m_videos;
};
