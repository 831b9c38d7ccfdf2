#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryFile;

// One online song: filled by the network thread, read by the decode thread. The bytes are held in
// memory up to a bound; a song that grows beyond it (or a service that sends more than it said)
// goes on in a temporary file, so that what a stream holds in memory stays bounded whatever its
// size. Where no file can take those bytes (a full disk, a read-only home) the buffer holds a
// window of the song in memory instead: the bytes from the read position on, up to the bound;
// the bytes already read leave it to make room. Not locked itself; the engine holds its buffer
// mutex around every use from two threads.
class FileBuffer {
public:
    // Songs up to this size stay in memory (the size up to which a song file is read whole).
    static constexpr int kDefaultMemoryBound = 15 * 1024 * 1024;

    FileBuffer();
    ~FileBuffer();
    FileBuffer(FileBuffer&&) noexcept;
    FileBuffer& operator=(FileBuffer&&) noexcept;

    // Drops the old bytes and expects n bytes in all; the read position returns to 0.
    void resetWithCapacity(int n);
    // Drops the old bytes and reserves 4 MiB; expected length and read position stay.
    void reset();
    // False when the bytes were not taken. A buffer that holds a window takes no piece beyond its
    // bound past the read position: the bytes from bufferedLength() on are to be appended again
    // once roomLeft() has room for them. A file that fails to take a piece turns the buffer into
    // a window from the read position on, which may hold fewer bytes than before; where even the
    // file's bytes cannot be read back, every later append is refused until the buffer is reset,
    // so that no byte of the song ever moves to another place.
    bool appendData(const char* bytes, int length);
    // The buffer holds only a window of the song in memory (see above).
    bool holdsWindow() const { return m_window; }
    // Bytes a window can take now, once the bytes read have left it; unbounded otherwise.
    int roomLeft() const;
    // The first byte still held: bytes before it were read and let go (0 unless a window).
    int windowStart() const { return m_base; }
    // Drops the bytes held: the next byte appended, and read, is the song's byte pos.
    void restartAt(int pos);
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
    // No more bytes will come: the expected length becomes the received one, so that a reader
    // reaches the end of what arrived instead of waiting for the rest.
    void endAtReceived() { m_bufferLen = m_size; }
    int bufferedLength() const;
    int bufferTotalLength() const;
    int playOffset() const { return m_playOffset; }
    bool writeToFile(const QString& path) const;
    // The received bytes while they are held in memory; empty once they went to a file.
    const QByteArray& data() const { return m_buffer; }
    // Every received byte is in data().
    bool inMemory() const { return !m_spill && !m_window; }
    // Bytes of memory the buffer holds now.
    qint64 memoryHeld() const { return m_buffer.capacity(); }
    // The received bytes beyond which the buffer goes on in a file.
    int memoryBound() const { return m_bound; }
    void innerResetBuffer();

    // The bound of every buffer made from now on; tests make it small. 0 restores the default.
    static void setMemoryBound(int bytes);

private:
    bool spill();
    bool holdFromReadPosition();
    bool appendToWindow(const char* bytes, int length);
    void appendToMemory(const char* bytes, int length);

    int m_bufferLen = 0;
    QByteArray m_buffer;
    std::unique_ptr<QTemporaryFile> m_spill;
    int m_size = 0; // bytes received, in memory or in the file
    int m_playOffset = 0;
    int m_bound;
    int m_base = 0;        // the song's byte at the start of m_buffer
    bool m_window = false; // no file takes the bytes beyond the bound: memory holds a window
    bool m_broken = false; // an append failed: nothing more is taken
};
