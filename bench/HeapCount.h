#pragma once

// Counts every block the process allocates: malloc and its kin are wrapped in the executable that
// includes this (once, in its one source file), so the heap's live bytes (g_live) and their most
// since it was last set (g_peak) are the heap's, whatever library holds them. A sanitizer's build
// wraps nothing (MUBIX_HEAP_WRAPPED is 0).
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define MUBIX_HEAP_WRAPPED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define MUBIX_HEAP_WRAPPED 0
#endif
#endif
#ifndef MUBIX_HEAP_WRAPPED
#define MUBIX_HEAP_WRAPPED 1
#endif

#if MUBIX_HEAP_WRAPPED
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void held(void* block, int sign)
{
    if (!block)
        return;
    const long long now = g_live += sign * static_cast<long long>(malloc_usable_size(block));
    long long peak = g_peak;
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void* taken(void* block)
{
    held(block, 1);
    return block;
}

} // namespace

extern "C" {
void* malloc(size_t bytes) { return taken(__libc_malloc(bytes)); }
void* calloc(size_t count, size_t bytes) { return taken(__libc_calloc(count, bytes)); }
void* memalign(size_t alignment, size_t bytes) { return taken(__libc_memalign(alignment, bytes)); }
void* aligned_alloc(size_t alignment, size_t bytes) { return memalign(alignment, bytes); }
int posix_memalign(void** out, size_t alignment, size_t bytes)
{
    *out = memalign(alignment, bytes);
    return *out ? 0 : 12; // ENOMEM
}
void* realloc(void* old, size_t bytes)
{
    const long long oldBytes = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* block = __libc_realloc(old, bytes);
    if (block || bytes == 0)
        g_live -= oldBytes;
    return taken(block);
}
void free(void* block)
{
    held(block, -1);
    __libc_free(block);
}
}
#endif
