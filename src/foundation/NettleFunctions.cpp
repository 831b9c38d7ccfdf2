// The nettle functions the application calls, each a forwarder to the function of that name in
// nettle, which is loaded by the first call: DES serves the accounts and the picture addresses,
// none of them before the window shows. This file is compiled on its own with hidden visibility,
// as the other forwarders are: a program that links nettle itself (the demo service) keeps its own
// calls on nettle's functions. A new nettle function in the application's code needs its
// forwarder here.
#include "platform/LazyLibraries.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

namespace {

void* nettleFunction(const char* name)
{
    static LazyLibraries& nettle = *new LazyLibraries("nettle", {"libnettle.so.8"});
    return nettle.function(name);
}

} // namespace

// The header names nettle's functions by macros (des_set_key is nettle_des_set_key): the
// forwarders take the library's own names.
#define MUBIX_NETTLE_FORWARD(name, ...) MUBIX_LAZY_FORWARD(nettleFunction, name, __VA_ARGS__)

int des_set_key(des_ctx* ctx, const uint8_t* key) { MUBIX_NETTLE_FORWARD(des_set_key, ctx, key); }

void des_encrypt(const des_ctx* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    MUBIX_NETTLE_FORWARD(des_encrypt, ctx, length, dst, src);
}

void des_decrypt(const des_ctx* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    MUBIX_NETTLE_FORWARD(des_decrypt, ctx, length, dst, src);
}

void cbc_encrypt(const void* ctx, nettle_cipher_func* f, size_t block_size, uint8_t* iv, size_t length, uint8_t* dst,
                 const uint8_t* src)
{
    MUBIX_NETTLE_FORWARD(cbc_encrypt, ctx, f, block_size, iv, length, dst, src);
}

void cbc_decrypt(const void* ctx, nettle_cipher_func* f, size_t block_size, uint8_t* iv, size_t length, uint8_t* dst,
                 const uint8_t* src)
{
    MUBIX_NETTLE_FORWARD(cbc_decrypt, ctx, f, block_size, iv, length, dst, src);
}
