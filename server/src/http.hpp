#pragma once
// The HTTP/1.1 layer of the sync service, made for untrusted clients: a few
// threads serve every connection through Asio, each connection has a
// deadline for its request head and a minimum rate for its body, request
// heads are capped in size and lines, and connections are capped per client
// address and in total, idle ones closed first when the cap is reached.

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store.hpp"

namespace ov::sync::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;
    std::string target;
    std::string path;  // the target less its query
    std::string address;
    Headers headers;
    std::optional<std::uint64_t> content_length;

    // The first value of a header (case-insensitive name); empty when absent.
    std::string header(std::string_view name) const;
};

// The request's body, read as the handler asks for it.
class Body {
public:
    using OnData = std::function<bool(const char*, std::size_t)>;
    virtual ~Body() = default;
    // Hands the body over piece by piece until it ends or `on_data` says no.
    // True when the body arrived whole; false when on_data said no, or the
    // client cut it short or sent it too slowly.
    virtual boost::asio::awaitable<bool> read(const OnData& on_data) = 0;
};

struct Answer {
    int status = 200;
    std::string content_type;
    std::string body;
    Headers headers;
    // Sent from its open descriptor in place of `body`.
    std::shared_ptr<OpenArchive> file;
};

using Handler = std::function<boost::asio::awaitable<Answer>(const Request&, Body&)>;
// Called once an answer has gone out (or failed to): the status and how long the request took.
using Logger = std::function<void(const Request&, int status, std::int64_t ms)>;

struct ServerOptions {
    std::string host;
    int port = 0;
    std::filesystem::path tls_cert, tls_key;
    int threads = 4;
    int max_connections = 4096;
    int max_connections_per_address = 64;
    Headers every_answer;  // headers on every answer, the layer's own refusals included
};

// Listens and serves until SIGTERM or SIGINT, then finishes the requests in
// flight. `on_listening` gets the port once the socket listens. The exit
// code: 0 after a signal, 1 when the service cannot start.
int serve(const ServerOptions& options, Handler handler, Logger logger,
          const std::function<void(int port)>& on_listening);

}  // namespace ov::sync::http
