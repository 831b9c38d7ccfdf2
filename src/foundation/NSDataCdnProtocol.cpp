#include "foundation/NSDataCdnProtocol.h"

#include "foundation/GzipInflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// Window bits: 15 plus 16 writes a gzip wrapper; negative writes raw deflate.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kRawWindowBits = -15;

bool fitsZlib(qsizetype size) { return quint64(size) <= std::numeric_limits<uInt>::max(); }

Bytef* inputBytes(const QByteArray& data) { return reinterpret_cast<Bytef*>(const_cast<char*>(data.constData())); }

// One deflate stream in the given wrapper, written in a single Z_FINISH pass.
QByteArray deflateWhole(const QByteArray& data, int windowBits)
{
    if (data.isEmpty() || !fitsZlib(data.size()))
        return {};
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The customary len * 1.01 + 12 is too small for the gzip wrapper of short inputs;
    // deflateBound always holds the whole stream.
    const auto room =
        std::max<qsizetype>(qsizetype(data.size() * 1.01 + 12), qsizetype(deflateBound(&stream, uLong(data.size()))));
    QByteArray out(room, Qt::Uninitialized);
    stream.next_in = inputBytes(data);
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    int status = Z_OK;
    while (status == Z_OK)
        status = deflate(&stream, Z_FINISH);
    const auto produced = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return {};
    out.truncate(produced);
    return out;
}

} // namespace

QByteArray NSDataCdnProtocol::gzipUnpack(const QByteArray& data, qsizetype maxSize)
{
    if (data.isEmpty())
        return data;
    GzipInflater inflater(maxSize);
    if (inflater.feed(data) != GzipInflater::State::Ended)
        return data;
    QByteArray out = inflater.takeOutput();
    out.squeeze();
    return out;
}

QByteArray NSDataCdnProtocol::compressData(const QByteArray& data)
{
    if (!fitsZlib(data.size()))
        return {};
    // compressBound only differs from len * 1.001 + 12 for tiny inputs.
    auto room = std::max<uLongf>(uLongf(data.size() * 1.001 + 12), compressBound(uLong(data.size())));
    QByteArray out(qsizetype(room), Qt::Uninitialized);
    if (compress(reinterpret_cast<Bytef*>(out.data()), &room, inputBytes(data), uLong(data.size())) != Z_OK)
        return {};
    out.truncate(qsizetype(room));
    return out;
}

QByteArray NSDataCdnProtocol::gzipData(const QByteArray& data) { return deflateWhole(data, kGzipWindowBits); }

QByteArray NSDataCdnProtocol::defalteData(const QByteArray& data) { return deflateWhole(data, kRawWindowBits); }
