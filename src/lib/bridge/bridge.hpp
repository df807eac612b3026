#pragma once
// The command bridge: one place that checks a command against the capability,
// finds who handles it and turns anything that escapes into a plain-string error.
// No GTK here, so every command can be exercised in-process and by the harness.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ov {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

struct Request {
    std::string cmd;                             // "plugin:fs|exists" or "greet"
    Json args = Json::object();                  // named arguments
    std::optional<Bytes> body;                   // raw body (plugin:fs|write_file)
    std::map<std::string, std::string> headers;  // lower-case names
    std::string window = "main";                 // label of the sending window
    bool local_origin = true;                    // false: the document is not the app's own
};

// What the page sees: a JSON value, raw bytes, or a plain-string failure.
class Reply {
public:
    static Reply value(Json v) { return Reply{Kind::value, std::move(v), {}, {}}; }
    static Reply bytes(Bytes b) { return Reply{Kind::bytes, {}, std::move(b), {}}; }
    static Reply error(std::string e) { return Reply{Kind::error, {}, {}, std::move(e)}; }
    // A value already written as JSON text (a select's rows), handed on as it
    // stands: a large answer is never a tree of values, nor copied with the reply.
    static Reply json_text(std::string text);
    // A JSON value and an open file the page reads itself. Only the page's file
    // channel can hand the file over; every other transport answers the value alone.
    static Reply file(Json v, int fd);

    bool ok() const { return kind_ != Kind::error; }
    bool is_bytes() const { return kind_ == Kind::bytes; }
    bool is_json_text() const { return text_ != nullptr; }
    // The value of a success that is not raw bytes nor JSON text.
    const Json& json() const { return json_; }
    // The JSON text of a json_text reply; empty for any other.
    std::string_view text() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    const Bytes& data() const { return bytes_; }
    Bytes& data() { return bytes_; }
    const std::string& message() const { return error_; }
    // The file's descriptor, or -1; it stays open while a copy of this reply lives.
    int descriptor() const { return fd_ ? *fd_ : -1; }

private:
    enum class Kind { value, bytes, error };
    Reply(Kind k, Json j, Bytes b, std::string e)
        : kind_(k), json_(std::move(j)), bytes_(std::move(b)), error_(std::move(e)) {}
    Kind kind_;
    Json json_;
    Bytes bytes_;
    std::string error_;
    std::shared_ptr<const std::string> text_;
    std::shared_ptr<const int> fd_;
};

// Called exactly once per command, from whatever thread finished the work.
// The transport moves it to the thread it needs.
using Respond = std::function<void(Reply)>;

// `respond` for the first of any number of answers given to the copies of the
// result. When the last copy goes unanswered, `unanswered` (when not empty) is
// the error sent.
Respond respond_once(Respond respond, std::string unanswered = {});

// A failure that carries the exact text the page must see.
struct Error {
    std::string message;
};

// One command of a service: it reads its own arguments from the request and
// starts its work, which may respond on any thread. What it throws before it
// has responded becomes its error.
using Command = std::function<void(Request req, Respond respond)>;

// A service's commands by the part of their name after "|", each bound once
// with its parsing and its work, as a web view binds the functions its page calls.
using Commands = std::map<std::string, Command, std::less<>>;

class Service {
public:
    Service() = default;
    // Commands hold on to the service that bound them.
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    virtual ~Service() = default;
    virtual std::string_view name() const = 0;
    // Script run in the page before the page's own script, in registry order.
    virtual std::string init_script() const { return {}; }
    // Commands not in the table are answered Reply::error(not_found(req.cmd)).
    virtual const Commands& commands() const = 0;
};

std::string not_found(std::string_view cmd);
std::string not_allowed(std::string_view cmd);

// The host's own commands (greet). Returns nothing to decline.
using InvokeHandler = std::function<std::optional<Reply>(const Request&)>;

class Capability;

class Bridge {
public:
    Bridge(std::shared_ptr<const Capability> capability, std::vector<std::shared_ptr<Service>> services,
           InvokeHandler fallback);

    // Main thread (or the harness's reader thread): routes one command.
    void dispatch(Request req, Respond respond) const;

    // The services' start-up scripts joined in registry order.
    std::string init_scripts() const;

    const std::vector<std::shared_ptr<Service>>& services() const { return services_; }

private:
    std::shared_ptr<const Capability> capability_;
    std::vector<std::shared_ptr<Service>> services_;
    InvokeHandler fallback_;
};

// "greet": "Hello, " + name + "! " and a sentence saying where it came from.
std::optional<Reply> greet_invoke_handler(const Request& req);

}  // namespace ov
