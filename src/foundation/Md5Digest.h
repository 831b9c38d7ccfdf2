#pragma once

#include <QByteArray>
#include <QCryptographicHash>

#include <memory>

// An MD5 digest fed piece by piece. libcrypto's MD5 takes a tenth less time than Qt's for a song's
// bytes; libcrypto is loaded (with libcurl, which needs it, or else by the first digest) when it
// is there, and Qt's digest serves where it is not.
class Md5Digest {
public:
    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    void addData(QByteArrayView bytes);
    // Starts again as if nothing had been added.
    void reset();
    // The 16-byte digest of every byte added since the start, asked once (then reset() to go on);
    // empty when libcrypto gave none.
    QByteArray result();

    // Whether the digests come from libcrypto.
    static bool usesLibcrypto();

private:
    struct Crypto;
    void* m_context = nullptr; // libcrypto's, when loaded
    std::unique_ptr<QCryptographicHash> m_qt; // otherwise
};
