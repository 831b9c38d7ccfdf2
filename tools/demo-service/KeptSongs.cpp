#include "KeptSongs.h"

#include "DemoCatalogue.h"
#include "DemoFile.h"
#include "DemoForm.h"

#include <cstdio>
#include <cstdlib>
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

bool KeptSongs::read(std::vector<DemoSong>& songs) const
{
    std::ifstream index(path(kIndex));
    std::string line;
    if (!std::getline(index, line) || line != DemoFile::escape(m_maker))
        return false;
    std::vector<DemoSong> read = songs;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const std::vector<std::string> f = std::getline(index, line) ? DemoFile::fields(line) : std::vector<std::string>();
        if (f.size() != 4 || DemoForm::unescape(f[0]) != read[i].title || f[3] != fileName(i))
            return false;
        read[i].mp3 = DemoFile::read(path(f[3]));
        if (read[i].mp3.empty())
            return false;
        read[i].timeLength = std::strtod(f[1].c_str(), nullptr);
        read[i].bitRate = std::atoi(f[2].c_str());
    }
    if (std::getline(index, line))
        return false; // kept for more songs than these
    songs = std::move(read);
    return true;
}

bool KeptSongs::write(const std::vector<DemoSong>& songs) const
{
    // An index left from before would otherwise vouch for files half replaced.
    std::remove(path(kIndex).c_str());
    std::ostringstream index;
    index.precision(17);
    index << DemoFile::escape(m_maker) << '\n';
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (!DemoFile::writeWhole(path(fileName(i)), songs[i].mp3))
            return false;
        index << DemoFile::escape(songs[i].title) << '\t' << songs[i].timeLength << '\t' << songs[i].bitRate << '\t'
              << fileName(i) << '\n';
    }
    return DemoFile::writeWhole(path(kIndex), index.str());
}
