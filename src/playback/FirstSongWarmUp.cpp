#include "playback/FirstSongWarmUp.h"

#include "platform/NullAudioSink.h"
#include "playback/AudioFileStream.h"
#include "playback/AudioQueue.h"
#include "playback/HttpReadStream.h"
#include "playback/PlaybackLog.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpRequest.h"

#include <QByteArray>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Silent MPEG-1 Layer III frames (128 kb/s, 44.1 kHz, stereo): a header, then side information
// and main data of zeros; enough of them for the format probe to be sure of the type.
constexpr int kFrames = 8;
constexpr int kFrameBytes = 417;
// Few enough that the sink, which plays in real time, takes their sound without waiting.
constexpr size_t kDecodedPackets = 3;

QByteArray silentMp3()
{
    QByteArray frame(kFrameBytes, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x04);
    return frame.repeated(kFrames);
}

struct Packets {
    QByteArray bytes;
    std::vector<AudioStreamPacketDescription> descs;
};

// The first packets of the song, as the parser hands them out; its format in format.
Packets parse(const QByteArray& song, AudioStreamBasicDescription& format)
{
    Packets packets;
    // Read as a stream whose length is not told: the demuxer has no file length to estimate a
    // duration from, nor a reason to log that it did.
    auto parser = AudioFileStream::open(
        fourCC("MPG3"), AudioFileStream::memorySource(song.constData(), song.size(), false), {},
        [&](const char* bytes, quint32, quint32 count, const AudioStreamPacketDescription* d) {
            for (quint32 i = 0; i < count && packets.descs.size() < kDecodedPackets; ++i) {
                AudioStreamPacketDescription one = d[i];
                one.mStartOffset = packets.bytes.size();
                packets.bytes.append(bytes + d[i].mStartOffset, qsizetype(d[i].mDataByteSize));
                packets.descs.push_back(one);
            }
        });
    while (parser && parser->parseNext() == AudioFileStream::Ok) {
    }
    if (parser)
        format = parser->dataFormat();
    return packets;
}

// Plays the packets through an audio queue of their own; returns once they were played.
bool play(const AudioStreamBasicDescription& format, const Packets& packets)
{
    std::mutex mutex;
    std::condition_variable returned;
    bool played = false;
    std::unique_ptr<AudioQueue> queue;
    const auto handedBack = [&](AudioQueue*, AudioQueue::Buffer*) {
        std::lock_guard<std::mutex> l(mutex);
        played = true;
        returned.notify_all();
    };
    if (AudioQueue::newOutput(format, handedBack, &queue, std::make_unique<platform::NullAudioSink>())
        != AudioQueue::NoErr)
        return false;
    AudioQueue::Buffer* buffer = nullptr;
    if (queue->allocateBuffer(quint32(packets.bytes.size()), &buffer) != AudioQueue::NoErr)
        return false;
    std::memcpy(buffer->audioData.get(), packets.bytes.constData(), size_t(packets.bytes.size()));
    buffer->audioDataByteSize = quint32(packets.bytes.size());
    if (queue->enqueueBuffer(buffer, quint32(packets.descs.size()), packets.descs.data()) != AudioQueue::NoErr
        || queue->start() != AudioQueue::NoErr)
        return false;
    std::unique_lock<std::mutex> l(mutex);
    returned.wait(l, [&] { return played; });
    return true;
}

} // namespace

void FirstSongWarmUp::run()
{
    // The song tracker is asked with the listening quality for the network in use and with the
    // client's user agent: settings and system facts read on first use.
    ConfigProtocol::getUserTryListenQuality();
    HttpRequest::defaultUserAgentString();
    HttpReadStream::initLibrary();
    AudioStreamBasicDescription format;
    const Packets packets = parse(silentMp3(), format);
    if (packets.descs.empty() || !play(format, packets))
        qCWarning(lcPlayback, "the decoder could not be readied ahead of the first song");
}
