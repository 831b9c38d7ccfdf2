#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

// Encodes interleaved 16-bit samples as AAC into an MPEG-4 file, block by block as they come.
// A file that is not finished is removed: the destructor and abort() leave nothing half made.
// One thread at a time.
class AacFileWriter {
public:
    AacFileWriter();
    ~AacFileWriter();
    AacFileWriter(const AacFileWriter&) = delete;
    AacFileWriter& operator=(const AacFileWriter&) = delete;

    static constexpr int kBitRate = 24000;

    // Creates the file and writes its header; false (nothing left behind) when it cannot.
    bool open(const QString& path, int sampleRate, int channels);
    bool isOpen() const { return m_format != nullptr; }
    // Appends samples; a partial frame waits for the next block.
    bool write(const QByteArray& pcm);
    // Encodes what waits, writes the trailer and closes the file; false when any of it failed.
    bool finish();
    // Closes and removes the file.
    void abort();

    // Samples per channel given to the encoder so far.
    qint64 samplesWritten() const { return m_pts; }

private:
    bool encodeFrame(const qint16* samples, int frames);
    bool drain();
    void close();

    QString m_path;
    AVCodecContext* m_encoder = nullptr;
    AVFormatContext* m_format = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_channels = 1;
    QByteArray m_pending;
    qint64 m_pts = 0;
    bool m_failed = false;
};
