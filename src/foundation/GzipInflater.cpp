#include "foundation/GzipInflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// 15 bits of window, plus 32: the header tells whether a zlib or a gzip stream follows.
constexpr int kDetectHeaderWindowBits = 15 + 32;
// The least the output grows by, so that a stream of tiny blocks does not grow it byte by byte.
constexpr qsizetype kMinGrowth = 16 * 1024;
// The two bytes every gzip member starts with.
constexpr char kGzipMagic[2] = {'\x1f', '\x8b'};

} // namespace

struct GzipInflater::Stream {
    z_stream z{};
    // zlib fills it in while it reads the first header: done is 1 for a gzip member.
    gz_header header{};
    bool open = false;
    // Whether the stream is gzip, and so may go on with another member after its end.
    bool gzip = false;
};

GzipInflater::GzipInflater(qsizetype maxSize)
    : m_maxSize(std::max<qsizetype>(0, maxSize))
    , m_stream(std::make_unique<Stream>())
{
    m_stream->open = inflateInit2(&m_stream->z, kDetectHeaderWindowBits) == Z_OK;
    if (!m_stream->open || inflateGetHeader(&m_stream->z, &m_stream->header) != Z_OK)
        end(State::Failed);
}

GzipInflater::~GzipInflater() { closeStream(); }

GzipInflater::State GzipInflater::feed(QByteArrayView block)
{
    while (!block.isEmpty()) {
        if (m_state == State::Ended && !startNextMember(block))
            break;
        if (m_state != State::Inflating)
            break;
        block = inflateFrom(block);
    }
    // Members that follow in the same block reuse zlib's state; past the block none may come.
    if (m_state == State::Ended)
        closeStream();
    return m_state;
}

QByteArrayView GzipInflater::inflateFrom(QByteArrayView block)
{
    z_stream& z = m_stream->z;
    while (!block.isEmpty() && m_state == State::Inflating) {
        const auto chunk = uInt(std::min<qsizetype>(block.size(), std::numeric_limits<uInt>::max()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        z.avail_in = chunk;
        while (step()) {
        }
        block = block.sliced(qsizetype(chunk - z.avail_in));
    }
    return m_state == State::Ended ? block : QByteArrayView();
}

bool GzipInflater::step()
{
    if (!makeRoom())
        return false;
    z_stream& z = m_stream->z;
    z.next_out = reinterpret_cast<Bytef*>(m_out.data()) + m_produced;
    z.avail_out = uInt(std::min<qsizetype>(m_out.size() - m_produced, std::numeric_limits<uInt>::max()));
    const uInt room = z.avail_out;
    const int status = inflate(&z, Z_NO_FLUSH);
    m_produced += qsizetype(room - z.avail_out);
    if (m_produced > m_maxSize) {
        end(State::TooLarge);
        return false;
    }
    if (status == Z_STREAM_END) {
        m_stream->gzip = m_stream->gzip || m_stream->header.done == 1;
        end(State::Ended);
        return false;
    }
    // Without room left the stream may hold more output for the same input; otherwise it waits
    // for the next block (zlib says so with Z_BUF_ERROR when the input ran out).
    if (status == Z_OK || status == Z_BUF_ERROR)
        return z.avail_out == 0 || (status == Z_OK && z.avail_in > 0);
    end(State::Failed);
    return false;
}

bool GzipInflater::startNextMember(QByteArrayView& block)
{
    if (!m_stream->gzip || m_ignoresRest)
        return false;
    while (m_magicSeen < 2 && !block.isEmpty()) {
        if (block.front() != kGzipMagic[m_magicSeen]) {
            m_ignoresRest = true;
            return false;
        }
        ++m_magicSeen;
        block = block.sliced(1);
    }
    if (m_magicSeen < 2)
        return false;
    m_magicSeen = 0;
    z_stream& z = m_stream->z;
    const bool ready = m_stream->open ? inflateReset(&z) == Z_OK : inflateInit2(&z, kDetectHeaderWindowBits) == Z_OK;
    m_stream->open = m_stream->open || ready;
    if (!ready) {
        end(State::Failed);
        return false;
    }
    m_state = State::Inflating;
    // The two bytes were taken from the block: zlib reads them first.
    inflateFrom(QByteArrayView(kGzipMagic, 2));
    return m_state == State::Inflating;
}

bool GzipInflater::makeRoom()
{
    if (m_produced < m_out.size())
        return true;
    const qsizetype limit = m_maxSize + 1;
    if (m_out.size() >= limit) {
        end(State::TooLarge);
        return false;
    }
    // The first room is small: until zlib has read the header, the bytes may be no stream at all
    // (a plain reply handed to gzipUnpack), and room for half as much again as they is wasted.
    const qsizetype input = qsizetype(m_stream->z.avail_in);
    const qsizetype growth = m_out.isEmpty() ? kMinGrowth : std::max({m_out.size() / 2, input + input / 2, kMinGrowth});
    m_out.resize(std::min(m_out.size() + growth, limit));
    return true;
}

void GzipInflater::end(State state)
{
    m_state = state;
    if (state == State::Ended)
        return;
    m_out = QByteArray();
    closeStream();
}

void GzipInflater::closeStream()
{
    if (m_stream->open) {
        inflateEnd(&m_stream->z);
        m_stream->open = false;
    }
}

QByteArray GzipInflater::takeOutput()
{
    if (m_state != State::Ended)
        return QByteArray();
    // What it made is handed over whole: a member fed later would have nowhere to go.
    m_ignoresRest = true;
    m_out.truncate(m_produced);
    return std::exchange(m_out, QByteArray());
}
