// One HTTP request on a fresh libcurl handle: method, address, headers and
// body bytes out; status and body bytes back. Nothing survives from one
// request to the next. A transport failure (refused, unreachable, timed out)
// throws TransportError; any HTTP status is a reply.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/error/error.h"

namespace plat::net {

struct HttpRequest {
    std::string method = "GET";  // GET, POST, PUT, DELETE
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;          // sent as it is; empty: no body
    int connectTimeoutSeconds = 30;
    // A reply that moves nothing for this long fails; a live one never does.
    int stallTimeoutSeconds = 60;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Numbered 1098; curlCode() says what failed.
class TransportError : public plat::Error {
  public:
    TransportError(int curlCode, const std::string& what)
        : plat::Error(kUnnumbered, what), curlCode_(curlCode) {}
    int curlCode() const { return curlCode_; }

  private:
    int curlCode_;
};

HttpResponse httpRequest(const HttpRequest& request);

}  // namespace plat::net
