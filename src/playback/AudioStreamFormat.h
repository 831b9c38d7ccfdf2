#pragma once

#include <QtGlobal>

#include <memory>

struct AVCodecParameters;

// A stream's format as the parser reports it and the audio queue needs it. formatID is the
// codec's id; codec holds everything the decoder needs (its magic cookie included).
struct AudioStreamBasicDescription {
    double mSampleRate = 0;
    quint32 mFormatID = 0;
    quint32 mFramesPerPacket = 0;
    quint32 mChannelsPerFrame = 0;
    std::shared_ptr<const AVCodecParameters> codec;
};

// One packet inside a block of packet bytes. The skip counts trim decoded frames at the packet's
// start and end (encoder delay and padding), as the container asks.
struct AudioStreamPacketDescription {
    qint64 mStartOffset = 0;
    quint32 mVariableFramesInPacket = 0;
    quint32 mDataByteSize = 0;
    quint32 mSkipStartFrames = 0;
    quint32 mSkipEndFrames = 0;
};

// File-type hints (four-character codes).
constexpr quint32 fourCC(const char (&c)[5])
{
    return quint32(quint8(c[0])) << 24 | quint32(quint8(c[1])) << 16 | quint32(quint8(c[2])) << 8
        | quint32(quint8(c[3]));
}
