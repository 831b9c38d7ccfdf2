#pragma once

#include <QByteArray>

// Single DES in CBC mode with PKCS#7 padding. Keys and IVs are 8 bytes; an empty IV stands
// for eight zero bytes. A failure gives a null QByteArray.
class DesCbc {
public:
    DesCbc() = delete;

    static constexpr int kBlockSize = 8;

    // Always whole blocks: a full block of padding when the input already is.
    static QByteArray encrypt(const QByteArray& plain, const QByteArray& key, const QByteArray& iv);

    // Null when the input is not whole blocks or the padding is wrong.
    static QByteArray decrypt(const QByteArray& cipher, const QByteArray& key, const QByteArray& iv);
};
