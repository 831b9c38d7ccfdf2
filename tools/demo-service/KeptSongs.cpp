/*
 * Keeps made songs in a folder, one file per song, with a text index that describes them, so a
 * later start can use them again. The write order carries the meaning: the index goes first and
 * comes back last, so an index that is there stands for a full set. read() accepts the whole set
 * or nothing and checks only sizes; the bytes are compared with their hash in checked(), when a
 * song is first asked for.
 */
#include "KeptSongs.h"

#include "DemoCatalogue.h"
#include "DemoFile.h"
#include "DemoForm.h"
#include "DemoText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kIndex = "songs.txt";

std::string fileName(std::size_t index) { return "song" + std::to_string(index) + ".mp3"; }

} // namespace

KeptSongs::KeptSongs(std::string folder, std::string maker)
    : m_folder(std::move(folder))
    , m_maker(std::move(maker))
{
}

std::string KeptSongs::path(const std::string& name) const { return m_folder + "/" + name; }

bool KeptSongs::read(std::vector<DemoSong>& songs, Remake remake) const
{
    std::ifstream index(path(kIndex));
    std::string line;
    // The first line names the maker, so songs kept by a different maker are refused as a whole.
    if (!std::getline(index, line) || line != DemoFile::escape(m_maker))
        return false;
    // Filled in as a copy, so the caller's songs are untouched when a later line is refused.
    std::vector<DemoSong> read = songs;
    for (std::size_t i = 0; i < read.size(); ++i) {
        // An index that ends early gives no fields and fails the count below.
        const std::vector<std::string> f = std::getline(index, line) ? DemoFile::fields(line) : std::vector<std::string>();
        if (f.size() != 6 || DemoForm::unescape(f[0]) != read[i].title || f[3] != fileName(i))
            return false;
        DemoSong& song = read[i];
        song.timeLength = std::strtod(f[1].c_str(), nullptr);
        song.bitRate = std::atoi(f[2].c_str());
        // Text that is no number reads as 0, which the size check below refuses.
        song.fileSize = std::size_t(std::strtoull(f[4].c_str(), nullptr, 10));
        song.hash = f[5];
        // Only the file's size is looked at now: its bytes are checked when first asked for.
        std::error_code error;
        const std::string file = path(f[3]);
        if (song.fileSize == 0 || std::filesystem::file_size(file, error) != song.fileSize || error)
            return false;
        // The lambda copies song before the new file is assigned to it, so the LazyFile does not
        // own itself. It holds no pointer to this KeptSongs either.
        song.file = std::make_shared<const LazyFile>(
            [file, index = path(kIndex), song, remake] { return checked(file, index, song, remake); });
    }
    if (std::getline(index, line))
        return false; // kept for more songs than these
    songs = std::move(read);
    return true;
}

std::string KeptSongs::checked(const std::string& file, const std::string& index, const DemoSong& song,
                               const Remake& remake)
{
    std::string bytes = DemoFile::read(file);
    if (bytes.size() == song.fileSize && DemoText::md5Hex(bytes) == song.hash)
        return bytes;
    std::fprintf(stderr, "demo-service: %s is not the song \"%s\" that was kept: made again\n", file.c_str(),
                 song.title.c_str());
    bytes = remake(song);
    // The remake must give the very same bytes, since the hash in the index already stands for
    // this song.
    if (bytes.empty() || DemoText::md5Hex(bytes) != song.hash) {
        std::fprintf(stderr,
                     "demo-service: \"%s\" made again is not the song that was kept: not served, and every song "
                     "is made anew at the next start\n",
                     song.title.c_str());
        // Without its index, the next read() fails at the first line.
        std::remove(index.c_str());
        return {};
    }
    // A failed write loses only the stored copy; the right bytes are still returned.
    if (!DemoFile::writeWhole(file, bytes))
        std::fprintf(stderr, "demo-service: \"%s\" made again could not be kept in %s\n", song.title.c_str(),
                     file.c_str());
    return bytes;
}

bool KeptSongs::write(const std::vector<DemoSong>& songs) const
{
    // An index left from before would otherwise vouch for files half replaced.
    std::remove(path(kIndex).c_str());
    std::ostringstream index;
    // Seventeen significant digits bring a double back exactly when read() parses the length.
    index.precision(17);
    index << DemoFile::escape(m_maker) << '\n';
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const auto bytes = songs[i].file ? songs[i].file->bytes() : nullptr;
        // Stopping here leaves no index, so read() will not take the partial set.
        if (!bytes || !DemoFile::writeWhole(path(fileName(i)), *bytes))
            return false;
        // The six tab-separated fields must keep the order read() expects: title, length, bit
        // rate, file name, size, hash.
        index << DemoFile::escape(songs[i].title) << '\t' << songs[i].timeLength << '\t' << songs[i].bitRate << '\t'
              << fileName(i) << '\t' << bytes->size() << '\t' << songs[i].hash << '\n';
    }
    return DemoFile::writeWhole(path(kIndex), index.str());
}
