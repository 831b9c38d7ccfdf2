// The libcurl functions the application calls, each a forwarder to the function of that name in
// libcurl, which is loaded by the first call: its load, with the TLS, LDAP, SSH, RTMP and Kerberos
// libraries it needs, took more than a third of the start before main(), and the first request
// goes out from a worker thread after the window shows. This file is compiled on its own with
// hidden visibility: the forwarders serve the application library's calls and are not exported
// from it, so a program that links libcurl itself (a test, a benchmark) keeps its own calls on
// libcurl's functions. A new libcurl function in the application's code needs its forwarder here.
#include "platform/LazyLibraries.h"

// The functions, not the argument-checking macros the header puts in their place for GCC.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

namespace {

void* curlFunction(const char* name)
{
    static LazyLibraries& libcurl = *new LazyLibraries("libcurl", {"libcurl.so.4"});
    return libcurl.function(name);
}

} // namespace

#define MUBIX_CURL_FORWARD(name, ...) MUBIX_LAZY_FORWARD(curlFunction, name, __VA_ARGS__)

// The forwarder of an option setter or an information getter: its one argument after the option
// is handed on as it came. Every option and every piece of information takes one word (a long, a
// pointer or a curl_off_t), passed alike by the calling convention of the 64-bit targets.
#define MUBIX_CURL_FORWARD_OPTION(name, handle, option)                                                                \
    va_list arguments;                                                                                                 \
    va_start(arguments, option);                                                                                       \
    void* argument = va_arg(arguments, void*);                                                                         \
    va_end(arguments);                                                                                                 \
    MUBIX_CURL_FORWARD(name, handle, option, argument)

static_assert(sizeof(long) == sizeof(void*) && sizeof(curl_off_t) == sizeof(void*));

CURLcode curl_global_init(long flags) { MUBIX_CURL_FORWARD(curl_global_init, flags); }

CURL* curl_easy_init() { MUBIX_CURL_FORWARD(curl_easy_init); }

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    MUBIX_CURL_FORWARD_OPTION(curl_easy_setopt, curl, option);
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) { MUBIX_CURL_FORWARD_OPTION(curl_easy_getinfo, curl, info); }

CURLcode curl_easy_perform(CURL* curl) { MUBIX_CURL_FORWARD(curl_easy_perform, curl); }

void curl_easy_cleanup(CURL* curl) { MUBIX_CURL_FORWARD(curl_easy_cleanup, curl); }

const char* curl_easy_strerror(CURLcode code) { MUBIX_CURL_FORWARD(curl_easy_strerror, code); }

curl_slist* curl_slist_append(curl_slist* list, const char* text) { MUBIX_CURL_FORWARD(curl_slist_append, list, text); }

void curl_slist_free_all(curl_slist* list) { MUBIX_CURL_FORWARD(curl_slist_free_all, list); }

CURLSH* curl_share_init() { MUBIX_CURL_FORWARD(curl_share_init); }

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...)
{
    MUBIX_CURL_FORWARD_OPTION(curl_share_setopt, share, option);
}

CURLSHcode curl_share_cleanup(CURLSH* share) { MUBIX_CURL_FORWARD(curl_share_cleanup, share); }

CURLM* curl_multi_init() { MUBIX_CURL_FORWARD(curl_multi_init); }

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) { MUBIX_CURL_FORWARD(curl_multi_add_handle, multi, curl); }

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl)
{
    MUBIX_CURL_FORWARD(curl_multi_remove_handle, multi, curl);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) { MUBIX_CURL_FORWARD(curl_multi_perform, multi, running); }

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready)
{
    MUBIX_CURL_FORWARD(curl_multi_poll, multi, extra, count, timeoutMs, ready);
}

CURLMcode curl_multi_wakeup(CURLM* multi) { MUBIX_CURL_FORWARD(curl_multi_wakeup, multi); }

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) { MUBIX_CURL_FORWARD(curl_multi_info_read, multi, queued); }

CURLMcode curl_multi_cleanup(CURLM* multi) { MUBIX_CURL_FORWARD(curl_multi_cleanup, multi); }

const char* curl_multi_strerror(CURLMcode code) { MUBIX_CURL_FORWARD(curl_multi_strerror, code); }
