/*
 * Computes MD5 incrementally through libcrypto functions found at run time, or through Qt when
 * they can't be used. The constructor settles the choice for the object's lifetime: afterwards
 * either m_context or m_qt is set, and the other methods branch on m_qt. The function table is
 * shared by all digests, while each digest owns its own context.
 */
#include "foundation/Md5Digest.h"

#include "foundation/FoundationLog.h"

#include <dlfcn.h>

// libcrypto's digest functions, looked up once; all null when the library or one of them is
// missing. The opaque types stand as void pointers.
struct Md5Digest::Crypto {
    void* (*newContext)() = nullptr;
    void (*freeContext)(void*) = nullptr;
    const void* (*md5)() = nullptr;
    int (*init)(void*, const void*, void*) = nullptr;
    int (*update)(void*, const void*, size_t) = nullptr;
    int (*final)(void*, unsigned char*, unsigned int*) = nullptr;

    static const Crypto& get()
    {
        // A local static is initialized once even when several threads arrive together, so the
        // library search and its log line are not repeated.
        static const Crypto crypto = load();
        return crypto;
    }

private:
    static Crypto load()
    {
        Crypto c;
        // Local: its names stay out of the process's global scope, as libcurl's do.
        void* library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qCInfo(lcFoundation, "MD5 digests by Qt: libcrypto not loaded (%s)", dlerror());
            return c;
        }
        // The reference parameter lets each symbol be cast to the type of the very pointer it
        // fills.
        const auto find = [library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        if (find(c.newContext, "EVP_MD_CTX_new") && find(c.freeContext, "EVP_MD_CTX_free") && find(c.md5, "EVP_md5")
            && find(c.init, "EVP_DigestInit_ex") && find(c.update, "EVP_DigestUpdate")
            && find(c.final, "EVP_DigestFinal_ex"))
            return c;
        qCInfo(lcFoundation, "MD5 digests by Qt: libcrypto lacks a digest function");
        // A fresh table drops the pointers already found, so testing newContext alone tells
        // whether the whole set is usable.
        return Crypto{};
    }
};

bool Md5Digest::usesLibcrypto() { return Crypto::get().newContext != nullptr; }

Md5Digest::Md5Digest()
{
    const Crypto& c = Crypto::get();
    // A failed init leaves m_context set, so it is freed and nulled below before Qt takes over;
    // otherwise the destructor would free it again.
    if (c.newContext && (m_context = c.newContext()) && c.init(m_context, c.md5(), nullptr) == 1)
        return;
    if (m_context) {
        qCWarning(lcFoundation, "libcrypto's MD5 did not start; Qt's serves this digest");
        c.freeContext(m_context);
        m_context = nullptr;
    }
    m_qt = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
}

Md5Digest::~Md5Digest()
{
    if (m_context)
        Crypto::get().freeContext(m_context);
}

void Md5Digest::addData(QByteArrayView bytes)
{
    if (m_qt)
        m_qt->addData(bytes);
    else
        Crypto::get().update(m_context, bytes.data(), size_t(bytes.size()));
}

void Md5Digest::reset()
{
    // Finishing a libcrypto digest ends its use for updates, so the context is initialized anew
    // rather than reallocated.
    if (m_qt)
        m_qt->reset();
    else
        Crypto::get().init(m_context, Crypto::get().md5(), nullptr);
}

QByteArray Md5Digest::result()
{
    if (m_qt)
        return m_qt->result();
    unsigned char digest[16];
    unsigned int length = 0;
    if (Crypto::get().final(m_context, digest, &length) != 1 || length != sizeof digest) {
        qCWarning(lcFoundation, "libcrypto's MD5 gave no digest");
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest);
}
