#pragma once

#include <QByteArray>
#include <QString>

// One online song held whole in memory: filled by the network thread, read by the decode thread.
// Not locked itself; the engine holds its buffer mutex around every use from two threads.
class FileBuffer {
public:
    // Drops the old bytes and expects n bytes in all; the read position returns to 0.
    void resetWithCapacity(int n);
    // Drops the old bytes and reserves 4 MiB; expected length and read position stay.
    void reset();
    void appendData(const char* bytes, int length);
    // Copies up to capacity unread bytes and advances the read position; 0 when none is left.
    int getBytes(char* destination, int capacity);
    // Moves the read position when pos is within the received bytes (clamped to 0 and to the
    // expected length); false, changing nothing, beyond them.
    bool seek(double pos);
    bool isNewPosValide(double pos) const;
    bool hasInDecodeData() const;
    // The read position has reached the expected length (not merely the received one).
    bool isPlayDone() const;
    bool isBufferFilled() const;
    int bufferedLength() const;
    int bufferTotalLength() const;
    int playOffset() const { return m_playOffset; }
    bool writeToFile(const QString& path) const;
    const QByteArray& data() const { return m_buffer; }
    void innerResetBuffer();

private:
    int m_bufferLen = 0;
    QByteArray m_buffer;
    int m_playOffset = 0;
};
