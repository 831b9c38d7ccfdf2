#pragma once

#include <functional>
#include <string>
#include <vector>

struct DemoSong;

// The demo songs' files kept in a folder between starts of the service: making them is most of a
// start, and a later start takes them instead. The folder holds the files and "songs.txt", which
// names what made them and, one line per song, its title, seconds, bit rate, file, size and MD5.
// The index is written last, so a folder whose writing stopped midway is not taken.
class KeptSongs {
public:
    // Makes a song's file again; empty when it cannot.
    using Remake = std::function<std::string(const DemoSong&)>;

    // maker names what makes the songs (the service's executable): songs kept by another maker
    // are not taken, as they may differ.
    KeptSongs(std::string folder, std::string maker);

    // Fills every song's hash, size, seconds and bit rate from the index, and gives it its kept
    // file, read when first asked for. A file that then does not hold the bytes the index names
    // is made again by remake and kept anew; when what remake makes is not that song either, the
    // song is not served and the index goes, so that the next start makes every song. False,
    // with the songs as they were, when the folder does not hold these songs by this maker or a
    // file is missing or of another size.
    bool read(std::vector<DemoSong>& songs, Remake remake) const;
    // Keeps the songs' files; false when they could not be written.
    bool write(const std::vector<DemoSong>& songs) const;

private:
    std::string path(const std::string& name) const;
    // The kept file of song, checked against what the index names, or made again.
    static std::string checked(const std::string& file, const std::string& index, const DemoSong& song,
                               const Remake& remake);

    std::string m_folder;
    std::string m_maker;
};
