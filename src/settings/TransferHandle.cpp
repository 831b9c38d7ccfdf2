/*
 * Makes an easy handle with two options preset; the caller must clean it up.
 */
#include "settings/TransferHandle.h"

#include <curl/curl.h>

CURL* newTransferHandle()
{
    CURL* easy = curl_easy_init();
    if (!easy)
        return nullptr;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    return easy;
}
