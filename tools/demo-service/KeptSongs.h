#pragma once

#include <string>
#include <vector>

struct DemoSong;

// The demo songs' files kept in a folder between starts of the service: making them is most of a
// start, and a second start reads them instead. The folder holds the files and "songs.txt", which
// names what made them and, one line per song, its title, seconds, bit rate and file. The index
// is written last, so a folder whose writing stopped midway is not taken.
class KeptSongs {
public:
    // maker names what makes the songs (the service's executable): songs kept by another maker
    // are not taken, as they may differ.
    KeptSongs(std::string folder, std::string maker);

    // Fills every song's file, seconds and bit rate from the folder; false, with the songs as
    // they were, when the folder does not hold these songs by this maker.
    bool read(std::vector<DemoSong>& songs) const;
    // Keeps the songs' files; false when they could not be written.
    bool write(const std::vector<DemoSong>& songs) const;

private:
    std::string path(const std::string& name) const;

    std::string m_folder;
    std::string m_maker;
};
