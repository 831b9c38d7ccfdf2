#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// Inflates a zlib stream or a gzip stream of one or more members (the header tells which) fed in
// blocks as they arrive, and stops at a bound of inflated bytes: a reply of a few kilobytes may
// name gigabytes, so the bytes it makes are counted while they are made, not once they are all
// there, over all the members together. A gzip stream may hold members one after another, each
// with its own header and trailer, and what they make is joined, as gunzip joins it; bytes after
// the end of a zlib stream, or after a gzip member that do not start another member, are ignored.
class GzipInflater {
public:
    enum class State {
        Inflating, // the stream goes on: feed the next block
        Ended,     // the stream was read to its end; takeOutput() gives what it made (more
                   // blocks that start another gzip member go on with it)
        Failed,    // no stream, a damaged one, or the inflater could not be set up
        TooLarge,  // the stream makes more than the bound
    };

    explicit GzipInflater(qsizetype maxSize);
    ~GzipInflater();
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    // Inflates the block; once the state is Failed or TooLarge, blocks are ignored.
    State feed(QByteArrayView block);
    State state() const { return m_state; }
    // The inflated bytes so far.
    qsizetype produced() const { return m_produced; }
    // What the stream made once it Ended (the inflater keeps none of it); empty before.
    QByteArray takeOutput();

private:
    struct Stream;
    // Inflates from the block until it is used up or the stream (a member) ends; gives the bytes
    // left after that end.
    QByteArrayView inflateFrom(QByteArrayView block);
    // One call of zlib's inflate over the input left; false when the feed is over.
    bool step();
    // After a gzip member, takes the next member's first two bytes from the front of the block
    // and starts that member; false while they have not all come, or when the bytes are not a
    // member's (they and all after them are then ignored).
    bool startNextMember(QByteArrayView& block);
    // Room for the next output, at most one byte past the bound (that byte tells it was passed).
    bool makeRoom();
    void end(State state);
    // Lets zlib's state and window go: a reply may be held long after its stream ended.
    void closeStream();

    qsizetype m_maxSize;
    State m_state = State::Inflating;
    qsizetype m_produced = 0;
    QByteArray m_out;
    std::unique_ptr<Stream> m_stream;
    // Of the two bytes that start a gzip member, how many came after the last member's end.
    int m_magicSeen = 0;
    // Whether the bytes after the stream's end are not the stream's.
    bool m_ignoresRest = false;
};
