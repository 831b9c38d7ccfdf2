#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DemoSong;

// Plays a song's notes as soft tones and encodes them into an MP3 file in memory with
// libavcodec, titled and credited from the song record (ID3 tag). Same notes, same bytes: the
// encoder runs bit-exact, so a song's hash stays the same from run to run.
class ToneSongMaker {
public:
    // The file, or an empty text on failure (see error()).
    std::string make(const DemoSong& song);

    const std::string& error() const { return m_error; }
    double seconds() const { return double(m_samples) / kSampleRate; }
    int bitRate() const { return kBitRate; }

    static constexpr int kSampleRate = 44100;
    static constexpr int kBitRate = 128000;

private:
    // The song's notes as mono samples in [-1, 1].
    static std::vector<float> render(const DemoSong& song);

    std::string m_error;
    int64_t m_samples = 0;
};
