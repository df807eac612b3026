#pragma once
// Answering a request to the app's own scheme: the page's files and the
// bridge's raw-byte commands go out the same way. Main thread only.

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

#include "bridge/bridge.hpp"
#include "shell/gobject_ptr.hpp"

namespace ov::shell {

// A request held until its answer is ready.
using SchemeRequestRef = GRef<WebKitURISchemeRequest>;

struct SchemeResponse {
    int status = 200;
    std::string content_type;
    Bytes body;
    // Sent besides Content-Type, in this order.
    std::vector<std::pair<std::string, std::string>> headers;
};

// Finishes `request` with the response; the body is handed to WebKit without a copy.
void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response);

}  // namespace ov::shell
