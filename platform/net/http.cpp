#include "platform/net/http.h"

#include <curl/curl.h>

#include <memory>

namespace plat::net {

namespace {

struct Easy {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    ~Easy() {
        if (headers) curl_slist_free_all(headers);
        if (h) curl_easy_cleanup(h);
    }
};

size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

}  // namespace

HttpResponse httpRequest(const HttpRequest& request) {
    Easy e;
    if (!e.h) throw TransportError(CURLE_FAILED_INIT, "curl_easy_init failed");
    HttpResponse response;
    curl_easy_setopt(e.h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e.h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e.h, CURLOPT_CONNECTTIMEOUT, long(request.connectTimeoutSeconds));
    curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_TIME, long(request.stallTimeoutSeconds));
    curl_easy_setopt(e.h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(e.h, CURLOPT_WRITEDATA, &response.body);
    if (request.method == "GET") {
        curl_easy_setopt(e.h, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(e.h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(e.h, CURLOPT_POST, 1L);
        curl_easy_setopt(e.h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(e.h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    // No "Expect: 100-continue" wait: the body goes at once.
    e.headers = curl_slist_append(e.headers, "Expect:");
    for (const auto& [name, value] : request.headers)
        e.headers = curl_slist_append(e.headers, (name + ": " + value).c_str());
    curl_easy_setopt(e.h, CURLOPT_HTTPHEADER, e.headers);
    const CURLcode rc = curl_easy_perform(e.h);
    if (rc != CURLE_OK) throw TransportError(rc, curl_easy_strerror(rc));
    curl_easy_getinfo(e.h, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

}  // namespace plat::net
