/*
 * Encrypts and decrypts whole messages with nettle's CBC routines. Both directions check and load
 * the key and IV through setUp, then work in place on a buffer of their own, so the caller's
 * arrays stay unchanged.
 */
#include "foundation/DesCbc.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

#include <array>
#include <cstring>
#include <optional>

namespace {

using Block = std::array<uint8_t, DesCbc::kBlockSize>;

// Holds its own copy of the IV because nettle overwrites the IV as it chains blocks; the zero
// initializer serves an empty IV.
struct Setup {
    des_ctx ctx;
    Block iv{};
};

// Weak keys are used as they are, as other DES implementations do.
std::optional<Setup> setUp(const QByteArray& key, const QByteArray& iv)
{
    if (key.size() != DES_KEY_SIZE || (!iv.isEmpty() && iv.size() != DES_BLOCK_SIZE))
        return std::nullopt;
    Setup s;
    des_set_key(&s.ctx, reinterpret_cast<const uint8_t*>(key.constData()));
    if (!iv.isEmpty())
        std::memcpy(s.iv.data(), iv.constData(), s.iv.size());
    return s;
}

uint8_t* bytes(QByteArray& a) { return reinterpret_cast<uint8_t*>(a.data()); }

} // namespace

QByteArray DesCbc::encrypt(const QByteArray& plain, const QByteArray& key, const QByteArray& iv)
{
    auto s = setUp(key, iv);
    if (!s)
        return {};
    // The pad is 1 to 8, never 0: 13 bytes get three bytes of value 3, and 8 bytes get eight of
    // value 8.
    const int pad = kBlockSize - int(plain.size() % kBlockSize);
    QByteArray buffer = plain + QByteArray(pad, char(pad));
    cbc_encrypt(&s->ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), kBlockSize, s->iv.data(),
                size_t(buffer.size()), bytes(buffer), bytes(buffer));
    return buffer;
}

QByteArray DesCbc::decrypt(const QByteArray& cipher, const QByteArray& key, const QByteArray& iv)
{
    auto s = setUp(key, iv);
    if (!s || cipher.isEmpty() || cipher.size() % kBlockSize != 0)
        return {};
    QByteArray buffer = cipher;
    cbc_decrypt(&s->ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), kBlockSize, s->iv.data(),
                size_t(buffer.size()), bytes(buffer), bytes(buffer));
    // The last byte gives the pad length. The range check comes before the loop so that its start
    // index stays inside the buffer, which holds at least one block.
    const int pad = uchar(buffer.back());
    if (pad < 1 || pad > kBlockSize)
        return {};
    for (qsizetype i = buffer.size() - pad; i < buffer.size(); ++i) {
        if (uchar(buffer[i]) != pad)
            return {};
    }
    buffer.truncate(buffer.size() - pad);
    return buffer;
}
