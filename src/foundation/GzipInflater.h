#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// Inflates one zlib or gzip stream (the header tells which) fed in blocks as they arrive, and
// stops at a bound of inflated bytes: a reply of a few kilobytes may name gigabytes, so the
// bytes it makes are counted while they are made, not once they are all there. Bytes after the
// end of the stream are ignored.
class GzipInflater {
public:
    enum class State {
        Inflating, // the stream goes on: feed the next block
        Ended,     // the whole stream was read; takeOutput() gives what it made
        Failed,    // no stream, a damaged one, or the inflater could not be set up
        TooLarge,  // the stream makes more than the bound
    };

    explicit GzipInflater(qsizetype maxSize);
    ~GzipInflater();
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    // Inflates the block; once the state is no longer Inflating, blocks are ignored.
    State feed(QByteArrayView block);
    State state() const { return m_state; }
    // The inflated bytes so far.
    qsizetype produced() const { return m_produced; }
    // What the stream made once it Ended (the inflater keeps none of it); empty before.
    QByteArray takeOutput();

private:
    struct Stream;
    // One call of zlib's inflate over the input left; false when the feed is over.
    bool step();
    // Room for the next output, at most one byte past the bound (that byte tells it was passed).
    bool makeRoom();
    void end(State state);

    qsizetype m_maxSize;
    State m_state = State::Inflating;
    qsizetype m_produced = 0;
    QByteArray m_out;
    std::unique_ptr<Stream> m_stream;
};
