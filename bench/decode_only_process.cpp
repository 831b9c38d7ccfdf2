// The process whose CPU time BM_DecodeFiveMinuteMp3 (playback_bench.cpp) measures beside
// "ffmpeg -i file -f null -": it decodes one MP3 file through the engine's decode road and exits.
// The road is the application's own code, the objects of mubix_audio_decode: the stream parser
// (AudioFileStream: FFmpeg's probe and MP3 demuxer over a source that hands out 1200-byte pieces),
// the packets copied into the 64 queue buffers of 16 packets as the engine fills them, and the
// audio queue (AudioQueue: on its own thread FFmpeg's decoder and the conversion to 16-bit
// samples), into a sink that drops the samples. It links only that road and FFmpeg: none of
// the application's other code, nor Qt, is loaded, as ffmpeg does not load what it does not use
// either.
#include "platform/AudioSink.h"
#include "playback/AudioFileStream.h"
#include "playback/AudioQueue.h"
#include "playback/musicplayengine.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class DroppingSink : public platform::AudioSink {
public:
    bool open(int, int) override { return true; }
    void write(const qint16*, qint64 frames) override { m_frames += frames; }
    void reset() override {}
    qint64 framesPlayed() const override { return m_frames; }

private:
    std::atomic<qint64> m_frames{0};
};

// Parses the song from memory and plays it through the audio queue into a sink that drops it,
// refilling the buffers as the engine does.
void decodeThroughQueue(const char* song, qint64 size)
{
    std::unique_ptr<AudioQueue> queue;
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<AudioQueue::Buffer*> free;
    AudioQueue::Buffer* filling = nullptr;
    std::vector<AudioStreamPacketDescription> descs;
    quint32 capacity = 0;
    AudioFileStream* parserPtr = nullptr;
    const auto enqueue = [&] {
        queue->enqueueBuffer(filling, quint32(descs.size()), descs.data());
        filling = nullptr;
        descs.clear();
    };
    auto parser = AudioFileStream::open(
        fourCC("MPG3"), AudioFileStream::memorySource(song, size), [](AudioFileStream::Property) {},
        [&](const char* bytes, quint32, quint32 count, const AudioStreamPacketDescription* d) {
            if (!queue) {
                AudioQueue::newOutput(
                    parserPtr->dataFormat(),
                    [&](AudioQueue*, AudioQueue::Buffer* b) {
                        std::lock_guard<std::mutex> l(mutex);
                        free.push_back(b);
                        returned.notify_all();
                    },
                    &queue, std::make_unique<DroppingSink>());
                capacity = musicplayengine::bufferCapacityFor(parserPtr->packetSizeUpperBound());
                for (int i = 0; i < musicplayengine::kNumAQBufs; ++i) {
                    AudioQueue::Buffer* b = nullptr;
                    queue->allocateBuffer(capacity, &b);
                    free.push_back(b);
                }
                queue->start();
            }
            for (quint32 i = 0; i < count; ++i) {
                if (filling && filling->audioDataByteSize + d[i].mDataByteSize > capacity)
                    enqueue();
                if (!filling) {
                    std::unique_lock<std::mutex> l(mutex);
                    returned.wait(l, [&] { return !free.empty(); });
                    filling = free.back();
                    free.pop_back();
                    filling->audioDataByteSize = 0;
                }
                std::memcpy(filling->audioData.get() + filling->audioDataByteSize, bytes + d[i].mStartOffset,
                            d[i].mDataByteSize);
                AudioStreamPacketDescription one = d[i];
                one.mStartOffset = filling->audioDataByteSize;
                descs.push_back(one);
                filling->audioDataByteSize += d[i].mDataByteSize;
                if (descs.size() == musicplayengine::kPacketsPerBuffer)
                    enqueue();
            }
        });
    parserPtr = parser.get();
    while (parser->parseNext() == AudioFileStream::Ok) {
    }
    if (filling)
        enqueue();
    if (queue) {
        std::unique_lock<std::mutex> l(mutex);
        returned.wait(l, [&] { return free.size() == musicplayengine::kNumAQBufs; });
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s file.mp3\n", argv[0]);
        return 2;
    }
    // The song's bytes are in memory, as the engine holds what it received; mapped, not copied,
    // as ffmpeg reads the file through one small buffer and copies it no more than once either.
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    void* mapped = st.st_size > 0 ? mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    close(fd);
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "cannot map %s\n", argv[1]);
        return 1;
    }
    decodeThroughQueue(static_cast<const char*>(mapped), qint64(st.st_size));
    return 0;
}
