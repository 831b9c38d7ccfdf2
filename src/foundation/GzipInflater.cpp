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

} // namespace

struct GzipInflater::Stream {
    z_stream z{};
    bool open = false;
};

GzipInflater::GzipInflater(qsizetype maxSize)
    : m_maxSize(std::max<qsizetype>(0, maxSize))
    , m_stream(std::make_unique<Stream>())
{
    m_stream->open = inflateInit2(&m_stream->z, kDetectHeaderWindowBits) == Z_OK;
    if (!m_stream->open)
        m_state = State::Failed;
}

GzipInflater::~GzipInflater()
{
    if (m_stream->open)
        inflateEnd(&m_stream->z);
}

GzipInflater::State GzipInflater::feed(QByteArrayView block)
{
    const char* at = block.data();
    qsizetype left = block.size();
    while (left > 0 && m_state == State::Inflating) {
        const auto chunk = uInt(std::min<qsizetype>(left, std::numeric_limits<uInt>::max()));
        m_stream->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(at));
        m_stream->z.avail_in = chunk;
        while (step()) {
        }
        at += chunk;
        left -= chunk;
    }
    return m_state;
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
        m_out.truncate(m_produced);
    else
        m_out = QByteArray();
    // The inflater's window goes at once: a reply may be held long after its stream ended.
    if (m_stream->open) {
        inflateEnd(&m_stream->z);
        m_stream->open = false;
    }
}

QByteArray GzipInflater::takeOutput()
{
    return m_state == State::Ended ? std::exchange(m_out, QByteArray()) : QByteArray();
}
