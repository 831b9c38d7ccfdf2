#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>

// One GET with libcurl: the status, the body, and optionally a range, a hang-up after some
// bytes (a player that leaves mid-stream), a Host header of its own and a count of the body's
// bytes as they come.
struct CurlFetch {
    long status = 0;
    std::string body;
    CURLcode result = CURLE_OK;

    static CurlFetch Get(const std::string& url, const std::string& range = std::string(), size_t hangUpAfter = 0,
                         const std::string& host = std::string(), std::atomic<size_t>* received = nullptr)
    {
        CurlFetch f;
        f.limit_ = hangUpAfter;
        f.received_ = received;
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Write);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &f);
        curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
        if (!range.empty())
            curl_easy_setopt(c, CURLOPT_RANGE, range.c_str());
        curl_slist* headers = nullptr;
        if (!host.empty()) {
            headers = curl_slist_append(headers, ("Host: " + host).c_str());
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        }
        f.result = curl_easy_perform(c);
        curl_slist_free_all(headers);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &f.status);
        curl_easy_cleanup(c);
        return f;
    }

private:
    static size_t Write(char* data, size_t size, size_t n, void* self)
    {
        auto* f = static_cast<CurlFetch*>(self);
        f->body.append(data, size * n);
        if (f->received_)
            *f->received_ = f->body.size();
        return f->limit_ && f->body.size() >= f->limit_ ? 0 : size * n;
    }
    size_t limit_ = 0;
    std::atomic<size_t>* received_ = nullptr;
};
