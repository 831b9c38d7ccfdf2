/*
 * Builds song list answers as JSON text, either from empty objects, from songs that cycle through
 * the given hashes, or from blanks compressed as they are produced. answerWith puts the common
 * frame around the songs, and countAfter reads the number at the end of a mode's name. forMode
 * covers the modes that are only a body; wireAnswer tries it first, then adds the gzip flag or the
 * sending pace for the others. isMode recognises the same names without building an answer.
 */
#include "ProbeLists.h"

#include <zlib.h>

#include <algorithm>

namespace {

// The count after prefix in mode ("empty-1000"), or nothing when mode is no such text.
std::optional<std::size_t> countAfter(const std::string& mode, const std::string& prefix)
{
    // At least one digit is required, as stoul throws on an empty text, and at most nine, so the
    // largest count, 999,999,999, fits even a 32-bit unsigned long.
    if (mode.rfind(prefix, 0) != 0 || mode.size() == prefix.size() || mode.size() > prefix.size() + 9)
        return std::nullopt;
    const std::string digits = mode.substr(prefix.size());
    // stoul by itself would accept a sign, leading blanks or trailing letters.
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoul(digits);
}

std::string answerWith(const std::string& data, std::size_t count)
{
    return "{\"status\":1,\"error\":\"\",\"recordcount\":" + std::to_string(count) + ",\"data\":[" + data + "]}";
}

// hash and name go in without escaping, so neither may hold a quote, backslash or control
// character.
std::string song(const std::string& hash, const std::string& name)
{
    return "{\"filename\":\"" + name + "\",\"hash\":\"" + hash
        + "\",\"size\":0,\"bitrate\":128,\"extname\":\"mp3\",\"timelength\":30,\"owner\":1,\"feetype\":0}";
}

// Deflates the pieces one after another into one gzip stream, so that a stream of a gigabyte
// never holds its input whole.
class GzipWriter {
public:
    GzipWriter()
    {
        // 15 bits of window, plus 16: a gzip member.
        m_ok = deflateInit2(&m_stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~GzipWriter() { deflateEnd(&m_stream); }
    void write(const std::string& piece, int flush = Z_NO_FLUSH)
    {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        m_stream.avail_in = uInt(piece.size());
        int status = Z_OK;
        // A full output buffer may mean that deflate has more to give, so the loop runs on until
        // the input is used up and the buffer has room left. With Z_FINISH it ends when the status
        // becomes Z_STREAM_END.
        do {
            unsigned char out[64 * 1024];
            m_stream.next_out = out;
            m_stream.avail_out = sizeof out;
            status = deflate(&m_stream, flush);
            m_out.append(reinterpret_cast<char*>(out), sizeof out - m_stream.avail_out);
        } while (m_ok && status == Z_OK && (m_stream.avail_in > 0 || m_stream.avail_out == 0));
    }
    // Ends the stream, so it must be the last call and made once. The text is empty when zlib
    // could not be set up.
    std::string finish()
    {
        write(std::string(), Z_FINISH);
        return m_ok ? m_out : std::string();
    }

private:
    // Zeroed because deflateInit2 reads the allocator fields, where null selects zlib's own.
    z_stream m_stream{};
    bool m_ok = false;
    std::string m_out;
};

} // namespace

std::string ProbeLists::emptySongs(std::size_t count)
{
    std::string data;
    // Two characters per object and a comma before each but the first: 3 * count - 1 in all.
    data.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i)
        data += i == 0 ? "{}" : ",{}";
    return answerWith(data, count);
}

std::string ProbeLists::namedSongs(const std::vector<std::string>& hashes, std::size_t count, std::size_t nameLength)
{
    const std::string name(nameLength, 'x');
    std::string data;
    data.reserve(count * (nameLength + 128));
    for (std::size_t i = 0; i < count; ++i) {
        // With three hashes, songs 0 to 4 take hashes 0, 1, 2, 0, 1. The empty check avoids a
        // remainder by zero.
        const std::string hash = hashes.empty() ? std::string() : hashes[i % hashes.size()];
        data += (i == 0 ? "" : ",");
        data += song(hash, name);
    }
    return answerWith(data, count);
}

std::string ProbeLists::gzipPadded(std::size_t inflated)
{
    const std::string head = "{\"status\":1,\"error\":\"\",\"recordcount\":0,\"data\":[";
    const std::string tail = "]}";
    // Head and tail take 49 bytes, so 1,000 asked for leaves 951 blanks; 49 or fewer leaves none
    // and gives the bare frame.
    std::size_t blanks = inflated > head.size() + tail.size() ? inflated - head.size() - tail.size() : 0;
    GzipWriter gzip;
    gzip.write(head);
    const std::string piece(std::min<std::size_t>(blanks, 1 << 20), ' ');
    // One block of at most 1 MiB is reused for all the padding. For 2.5 MiB of blanks it is
    // written twice and the last half goes out with the tail. An empty piece must skip the loop,
    // which would otherwise never end.
    for (; blanks >= piece.size() && !piece.empty(); blanks -= piece.size())
        gzip.write(piece);
    gzip.write(std::string(blanks, ' ') + tail);
    return gzip.finish();
}

std::string ProbeLists::repeatedSongs(const std::vector<std::string>& hashes, std::size_t bytes)
{
    std::string data;
    data.reserve(bytes + 256);
    std::size_t count = 0;
    // The body runs before the size is tested, so there is at least one song. The 64 bytes allow
    // for the frame, and the last song may carry the answer somewhat past bytes.
    do {
        const std::string hash = hashes.empty() ? std::string() : hashes[count % hashes.size()];
        data += (count == 0 ? "" : ",") + song(hash, "Demo Band - Demo Tone " + std::to_string(count % 1000));
        ++count;
    } while (data.size() + 64 < bytes);
    return answerWith(data, count);
}

std::optional<std::string> ProbeLists::forMode(const std::string& mode, const std::vector<std::string>& hashes)
{
    if (const auto count = countAfter(mode, "empty-"))
        return emptySongs(*count);
    if (const auto count = countAfter(mode, "names-"))
        return namedSongs(hashes, *count, kNameLength);
    return std::nullopt;
}

std::optional<ProbeLists::Answer> ProbeLists::wireAnswer(const std::string& mode, const std::vector<std::string>& hashes)
{
    if (auto body = forMode(mode, hashes))
        return Answer{std::make_shared<const std::string>(std::move(*body))};
    if (const auto bytes = countAfter(mode, "gzip-"))
        return Answer{std::make_shared<const std::string>(gzipPadded(*bytes)), true};
    if (const auto bytes = countAfter(mode, "drip-"))
        return Answer{std::make_shared<const std::string>(repeatedSongs(hashes, *bytes)), false, kDripPieceBytes,
                      kDripPieceMs};
    return std::nullopt;
}

// The optional is tested, not its number, so "empty-0" is a mode too.
bool ProbeLists::isMode(const std::string& mode)
{
    return mode.empty() || mode == "plain" || countAfter(mode, "empty-") || countAfter(mode, "names-")
        || countAfter(mode, "gzip-") || countAfter(mode, "drip-");
}
