#include "DemoSongSet.h"

#include <string>

namespace {

const char* const kSingers[] = {"Ana Lumen", "Kite Harbor", "Mira Sol", "Oak and Ivy", "The Quiet Rooms", "Yun Hai"};
constexpr int kSongsPerSinger = 3;
// Scale steps of a major scale, from which each tune takes its notes.
const int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};

} // namespace

std::vector<DemoSong> DemoSongSet::more()
{
    std::vector<DemoSong> songs;
    int n = 0;
    for (const char* singer : kSingers) {
        for (int k = 0; k < kSongsPerSinger; ++k, ++n) {
            DemoSong s;
            s.title = "Tune " + std::to_string(n + 4);
            s.singer = singer;
            // 22 s, as the catalogue's songs last 20 to 40: a walk over the scale from a root that
            // moves with the song's number.
            const int root = 55 + (n * 5) % 12;
            for (int i = 0; i < 44; ++i)
                s.notes.push_back(root + kScale[(i * (k + 1) + n) % 8]);
            s.noteSeconds = 0.5;
            songs.push_back(s);
        }
    }
    return songs;
}
