#include "shell/transport.hpp"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <variant>

#include "bridge/wire.hpp"
#include "config.hpp"
#include "embedded.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"
#include "shell/scheme_response.hpp"

namespace ov::shell {

namespace {

// Documents of our own origin, as a user script's address pattern.
const std::string kOwnDocuments = std::string(kOrigin) + "/*";

void add_script(WebKitUserContentManager* manager, const std::string& source,
                const char* const* allow = nullptr, const char* const* block = nullptr) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, block);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

Headers request_headers(WebKitURISchemeRequest* request) {
    Headers out;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!headers) return out;
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
            auto& map = *static_cast<Headers*>(data);
            std::string key(name);
            for (auto& c : key) c = static_cast<char>(g_ascii_tolower(c));
            map[key] = value;
        },
        &out);
    return out;
}

// Larger announcements are not believed ahead of the bytes themselves.
constexpr gsize kLargestAnnounced = gsize{4} << 30;

// A request body read without holding up the main loop: the stream's own
// asynchronous reads (GIO's worker threads for a blocking stream), in chunks
// that double as the body grows, so a large body costs a few reads.
class BodyRead {
public:
    using Done = std::function<void(std::variant<Bytes, std::string>)>;

    // `expected`: the size the sender announced, or 0; only a hint, the
    // body is read to its end whatever it says.
    static void start(WebKitURISchemeRequest* request, gsize expected, Done done) {
        GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
        if (!stream) {
            done(Bytes{});
            return;
        }
        auto* read = new BodyRead(stream, std::move(done));
        read->next(expected);
    }

private:
    static constexpr gsize kFirstChunk = 1 << 20;
    static constexpr gsize kLargestChunk = gsize{64} << 20;

    BodyRead(GInputStream* stream, Done done) : stream_(stream), done_(std::move(done)) {}

    // With the size announced, one read of one more byte finds the end.
    void next(gsize expected = 0) {
        chunk_ = expected > 0 ? expected + 1 : std::clamp<gsize>(body_.size(), kFirstChunk, kLargestChunk);
        body_.resize(filled_ + chunk_);
        g_input_stream_read_all_async(stream_.get(), body_.data() + filled_, chunk_, G_PRIORITY_DEFAULT,
                                      nullptr, &BodyRead::on_read, this);
    }

    static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<BodyRead> self(static_cast<BodyRead*>(data));
        gsize got = 0;
        GError* raw_error = nullptr;
        const gboolean ok = g_input_stream_read_all_finish(G_INPUT_STREAM(source), result, &got, &raw_error);
        GErrorPtr error(raw_error);
        if (!ok) {
            self->done_(std::string("failed to read the request body: ") +
                        (error ? error->message : "unknown error"));
            return;
        }
        self->filled_ += got;
        if (got < self->chunk_) {
            self->body_.resize(self->filled_);
            self->done_(std::move(self->body_));
            return;
        }
        self.release()->next();
    }

    GPtr<GInputStream> stream_;
    Done done_;
    Bytes body_;
    gsize filled_ = 0;
    gsize chunk_ = 0;
};

// `readable_elsewhere`: a refusal that a document of another origin may read,
// so it learns why instead of seeing a bare network failure.
void finish(WebKitURISchemeRequest* request, IpcResponse response, bool readable_elsewhere = false) {
    SchemeResponse out{response.status, std::move(response.content_type), std::move(response.body), {}};
    // The page sizes its buffer from this and streams the bytes into it.
    out.headers.emplace_back("Content-Length", std::to_string(out.body.size()));
    out.headers.emplace_back("Cache-Control", "no-store");
    if (readable_elsewhere) {
        out.headers.emplace_back("Access-Control-Allow-Origin", "*");
        out.headers.emplace_back("Access-Control-Allow-Methods", "POST");
        out.headers.emplace_back("Access-Control-Allow-Headers", "*");
    }
    finish_scheme_request(request, std::move(out));
}

inline void script_reply_ref(WebKitScriptMessageReply* r) {
    webkit_script_message_reply_ref(r);
}
// A script message's reply, held until the answer is sent.
using ScriptReplyRef =
    SharedRef<WebKitScriptMessageReply, script_reply_ref, webkit_script_message_reply_unref>;

}  // namespace

std::string base_script(std::string_view key) {
    std::string script(page_script(PageScript::bridge));
    for (auto at = script.find(kKeyMarker); at != std::string::npos;
         at = script.find(kKeyMarker, at + key.size()))
        script.replace(at, kKeyMarker.size(), key);
    return script;
}

Transport::Transport(const Bridge& bridge, std::function<bool()> is_local_document)
    : bridge_(bridge), is_local_document_(std::move(is_local_document)) {
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) key_ += kHex[random() % 16];
}

Transport::~Transport() {
    if (manager_ && handler_id_) g_signal_handler_disconnect(manager_.get(), handler_id_);
}

void Transport::attach(WebKitUserContentManager* manager) {
    manager_.reset(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager)));
    // Frames can reach the message handler too, but only our own top-level
    // document holds the key that marks a message as coming from it.
    const char* const own[] = {kOwnDocuments.c_str(), nullptr};
    add_script(manager, base_script(key_), own, nullptr);
    add_script(manager, base_script(""), nullptr, own);
    const std::string init = bridge_.init_scripts();
    // Apart from the base, so a service script that throws cannot take the bridge with it.
    if (!init.empty()) add_script(manager, init);
    const std::string handler(kMessageHandler);
    handler_id_ = g_signal_connect(manager, ("script-message-with-reply-received::" + handler).c_str(),
                                   G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(), nullptr);
}

gboolean Transport::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
    auto* self = static_cast<Transport*>(data);
    // Both are let go where the reply is sent: on the main thread.
    auto deliver = [context = GRef<JSCContext>::share(jsc_value_get_context(value)),
                    reply = ScriptReplyRef::share(reply)](const Reply& answer) {
        const std::string text = reply_envelope(answer);
        const GPtr<JSCValue> js(jsc_value_new_string(context.get(), text.c_str()));
        webkit_script_message_reply_return_value(reply.get(), js.get());
    };

    if (!jsc_value_is_string(value)) {
        deliver(Reply::error("invalid bridge message: expected a JSON string"));
        return TRUE;
    }
    const GCharPtr raw(jsc_value_to_string(value));
    self->dispatch_message(raw ? raw.get() : "", std::move(deliver));
    return TRUE;
}

void Transport::dispatch_message(std::string_view text, std::function<void(Reply)> deliver) const {
    std::string key;
    auto parsed = parse_invoke_message(text, &key);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        deliver(Reply::error(*error));
        return;
    }
    Request req = std::move(std::get<Request>(parsed));
    req.local_origin = !key.empty() && key == key_ && is_local_document_();
    bridge_.dispatch(std::move(req), respond_on_main(std::move(deliver)));
}

// The name the page's file channel gives its messages; the extension in the
// page's process sends nothing else.
const std::string kPageMessageName(kPageMessage);

void Transport::attach_view(WebKitWebView* view) {
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_page_message), this);
}

gboolean Transport::on_page_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* self = static_cast<Transport*>(data);
    if (webkit_user_message_get_name(message) != kPageMessageName) return FALSE;
    auto deliver = [held = GRef<WebKitUserMessage>::share(message)](const Reply& answer) {
        const std::string text = reply_envelope(answer);
        GPtr<GUnixFDList> files(g_unix_fd_list_new());
        // The list keeps a copy of the descriptor: the reply's own closes with it.
        if (answer.descriptor() >= 0 &&
            g_unix_fd_list_append(files.get(), answer.descriptor(), nullptr) < 0) {
            const std::string failed = reply_envelope(Reply::error("failed to hand the file to the page"));
            webkit_user_message_send_reply(
                held.get(),
                webkit_user_message_new(kPageMessageName.c_str(), g_variant_new_string(failed.c_str())));
            return;
        }
        webkit_user_message_send_reply(
            held.get(), webkit_user_message_new_with_fd_list(
                            kPageMessageName.c_str(), g_variant_new_string(text.c_str()), files.get()));
    };
    GVariant* params = webkit_user_message_get_parameters(message);
    if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE_STRING)) {
        deliver(Reply::error("invalid bridge message: expected a JSON string"));
        return TRUE;
    }
    self->dispatch_message(g_variant_get_string(params, nullptr), std::move(deliver));
    return TRUE;
}

void Transport::handle_ipc(WebKitURISchemeRequest* request, const std::string& cmd) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (g_strcmp0(method, "OPTIONS") == 0) {
        // Lets a document of another origin send its request and read the refusal.
        finish(request, IpcResponse{204, "text/plain; charset=utf-8", {}}, true);
        return;
    }
    if (g_strcmp0(method, "POST") != 0) {
        const std::string text = "bridge requests must be POST";
        finish(request, IpcResponse{405, "text/plain; charset=utf-8", Bytes(text.begin(), text.end())});
        return;
    }
    auto headers = request_headers(request);
    // The engine sends Origin with every cross-origin request; our own page's requests go without.
    const auto origin = header_value(headers, "Origin");
    const bool same_origin = !origin || *origin == kOrigin;
    // Decided now, for the document that sent the request, not whichever one shows when its body is in.
    const bool local = same_origin && is_local_document_();
    // Every command of another document is refused whatever it sends, so its
    // body is never read: the engine cannot hand over some bodies (a Blob's)
    // without ending the process.
    if (!local) {
        respond(request, cmd, headers, Bytes{}, false);
        return;
    }
    // Our own page announces the size, so the buffer is made once.
    gsize expected = 0;
    if (const auto length = header_value(headers, kBodyLengthHeader)) {
        expected = static_cast<gsize>(g_ascii_strtoull(length->c_str(), nullptr, 10));
        if (expected > kLargestAnnounced) expected = 0;
    }
    BodyRead::start(request, expected,
                    [this, held = SchemeRequestRef::share(request), cmd,
                     headers = std::move(headers)](std::variant<Bytes, std::string> body) mutable {
                        if (auto* error = std::get_if<std::string>(&body)) {
                            finish(held.get(), ipc_response(Reply::error(*error)));
                        } else {
                            respond(held.get(), cmd, headers, std::move(std::get<Bytes>(body)), true);
                        }
                    });
}

void Transport::respond(WebKitURISchemeRequest* request, const std::string& cmd, const Headers& headers,
                        Bytes body, bool local) {
    auto parsed = ipc_request(cmd, headers, std::move(body));
    if (auto* error = std::get_if<std::string>(&parsed)) {
        finish(request, ipc_response(Reply::error(*error)));
        return;
    }
    Request req = std::move(std::get<Request>(parsed));
    req.local_origin = local;
    const bool foreign = !local;
    // How the answer is to travel is this road's own business, not the command's.
    const bool as_bytes = header_value(headers, kReplyHeader) == std::string(kReplyAsBytes);
    bridge_.dispatch(std::move(req), respond_on_main([held = SchemeRequestRef::share(request), foreign,
                                                      as_bytes](Reply answer) {
                         const bool refusal = foreign && !answer.ok();
                         finish(held.get(), ipc_response(std::move(answer), as_bytes), refusal);
                     }));
}

}  // namespace ov::shell
