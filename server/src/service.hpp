#pragma once
// The HTTP side of the sync service: the page's eleven operations, CORS for
// the application's own origin, limits, one log line per request.

#include "options.hpp"

namespace ov::sync {

// The origin of the application's page; the only one granted.
inline constexpr const char* kAppOrigin = "ombrelvistan://localhost";

// Listens until SIGTERM or SIGINT, then finishes the requests in flight.
// The exit code: 0 after a signal, 1 when the service cannot start.
int serve(const Options& options);

}  // namespace ov::sync
