#pragma once

#include "playback/AudioStreamFormat.h"

#include <cstdint>

#include <functional>
#include <memory>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

// The audio file stream parser: reads a song's bytes through the source it is given and hands
// the audio packets to its client one by one, announcing the stream's properties first. It is
// opened cheaply on any thread; all reading happens in parseNext, on the decode thread. Like the
// audio queue it uses nothing of Qt but its integer types.
class AudioFileStream {
public:
    enum Property { ReadyToProducePackets, DataOffset, AudioDataByteCount, DataFormat };
    enum Status { Ok = 0, EndOfData = 1, Failed = -1, Aborted = -2 };

    struct Source {
        // Copies up to capacity bytes; 0 at the end of the data, negative to give up.
        std::function<int(char* destination, int capacity)> read;
        // Moves to an absolute byte; wait says whether to wait for bytes not yet received.
        std::function<bool(qint64 pos, bool wait)> seek;
        // The whole length, or -1 when unknown.
        std::function<qint64()> size;
    };
    // A source over size bytes held in memory, which must outlive it; without tellSize its length
    // is not told, as of a stream still arriving.
    static Source memorySource(const char* bytes, qint64 size, bool tellSize = true);
    using PropertyListener = std::function<void(Property)>;
    using PacketsProc = std::function<void(const char* bytes, quint32 numberBytes, quint32 numberPackets,
                                           const AudioStreamPacketDescription* descriptions)>;

    // Nullptr when the hint names no known file type.
    static std::unique_ptr<AudioFileStream> open(quint32 typeHint, Source source, PropertyListener properties,
                                                 PacketsProc packets);
    ~AudioFileStream();

    // Reads until one packet was handed out or the data ended. Byte runs that do not parse are
    // skipped, as a streaming parser would.
    Status parseNext();
    // Moves to the packet at time t (seconds); false when the stream cannot seek there.
    bool seekToTime(double t);

    qint64 dataOffset() const { return m_dataOffset; }
    quint64 audioDataByteCount() const { return m_audioDataByteCount; }
    AudioStreamBasicDescription dataFormat() const { return m_format; }
    // Largest packet the stream can hold; 0 when unknown.
    quint32 packetSizeUpperBound() const { return m_packetSizeUpperBound; }
    std::vector<quint8> magicCookie() const { return m_magicCookie; }

private:
    AudioFileStream(quint32 typeHint, Source source, PropertyListener properties, PacketsProc packets);
    Status openInput();
    void describeStream();
    static int readPacket(void* opaque, uint8_t* buf, int size);
    static int64_t seekStream(void* opaque, int64_t offset, int whence);

    quint32 m_typeHint;
    Source m_source;
    PropertyListener m_properties;
    PacketsProc m_packets;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_ctx = nullptr;
    AVPacket* m_packet = nullptr; // one for every packet read, emptied after each
    int m_stream = -1;
    qint64 m_position = 0;
    qint64 m_readLimit = -1; // no read past this byte while set (>= 0)
    bool m_waitOnSeek = true;
    bool m_sawPacket = false;
    bool m_failed = false;
    qint64 m_dataOffset = 0;
    quint64 m_audioDataByteCount = 0;
    AudioStreamBasicDescription m_format;
    quint32 m_packetSizeUpperBound = 0;
    std::vector<quint8> m_magicCookie;
};
