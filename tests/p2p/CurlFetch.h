#pragma once

#include <curl/curl.h>

#include <string>

// One GET with libcurl: the status, the body, and optionally a range, a hang-up after some
// bytes (a player that leaves mid-stream) and a Host header of its own.
struct CurlFetch {
    long status = 0;
    std::string body;
    CURLcode result = CURLE_OK;

    static CurlFetch Get(const std::string& url, const std::string& range = std::string(), size_t hangUpAfter = 0,
                         const std::string& host = std::string())
    {
        CurlFetch f;
        f.limit_ = hangUpAfter;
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
        return f->limit_ && f->body.size() >= f->limit_ ? 0 : size * n;
    }
    size_t limit_ = 0;
};
