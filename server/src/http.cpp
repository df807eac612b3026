#include "http.hpp"

#include <malloc.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/sendfile.h>

#include <array>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace ov::sync::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// A request head must arrive whole within this time, however slowly it drips.
constexpr auto kHeadTime = 10s;
// What the service itself may take for a request once its body is in (a queue
// of password hashes, a large archive synced to the disk).
constexpr auto kWorkTime = 120s;
// A kept-alive connection may wait this long for its next request.
constexpr auto kIdleTime = 30s;
constexpr std::size_t kHeadBytes = std::size_t{16} * 1024;
constexpr std::size_t kHeadLines = 100;
// The slowest a body may arrive, or an answer be taken: once a transfer is
// kRateGrace old, what it moved over its last kRateWindow must come to
// kMinRate a second. A client that stops is gone about kRateWindow after it
// stopped, and none before its transfer is kRateGrace old.
constexpr auto kRateGrace = 10s;
constexpr auto kRateWindow = 10s;
constexpr std::uint64_t kMinRate = std::uint64_t{16} * 1024;  // bytes per second
// A body of a declared length is read from the socket in pieces this large;
// the few receive calls a large archive then takes are most of its speed.
constexpr std::size_t kBodyPiece = std::size_t{256} * 1024;
constexpr std::size_t kChunkedPiece = std::size_t{64} * 1024;
// TLS hands over one record at a time, at most this large.
constexpr std::size_t kTlsPiece = std::size_t{16} * 1024;
constexpr std::size_t kReadBuffer = std::size_t{64} * 1024;
// An archive goes to the socket this much at a time, and the thread serves
// its other connections between two pieces.
constexpr std::size_t kSendPiece = std::size_t{512} * 1024;
// After an answer that leaves part of the request unread, the client may go
// on sending for this long in all, with pauses of at most kLingerQuiet; while
// the service stops, for kStopLinger.
constexpr auto kLingerTime = 30s;
constexpr auto kLingerQuiet = 5s;
constexpr auto kStopLinger = 2s;
// Memory that ended connections gave back to the allocator goes back to the
// system once this many have ended since the last time, checked this often.
constexpr std::size_t kTrimAfter = 64;
constexpr auto kTrimEvery = 5s;

// What a transfer moved over its last kRateWindow, from samples taken about
// once a second.
class RateWindow {
public:
    void start(Clock::time_point now) {
        begun_ = now;
        first_ = 0;
        count_ = 0;
        add(now, 0);
    }
    // False once the transfer is past its grace and moved less than the
    // minimum rate asks for over the window.
    bool keeps_up(Clock::time_point now, std::uint64_t moved) {
        add(now, moved);
        // The oldest sample kept is the newest that is at least a window old.
        while (count_ > 1 && now - at(1).when >= kRateWindow) drop_first();
        if (now - begun_ < kRateGrace) return true;
        const Sample& oldest = at(0);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - oldest.when).count();
        return (moved - oldest.moved) * 1000 >= kMinRate * static_cast<std::uint64_t>(ms);
    }

private:
    struct Sample {
        Clock::time_point when;
        std::uint64_t moved;
    };
    static constexpr std::size_t kSamples = 16;
    const Sample& at(std::size_t i) const { return samples_[(first_ + i) % kSamples]; }
    void drop_first() {
        first_ = (first_ + 1) % kSamples;
        --count_;
    }
    void add(Clock::time_point when, std::uint64_t moved) {
        if (count_ == kSamples) drop_first();
        samples_[(first_ + count_) % kSamples] = Sample{when, moved};
        ++count_;
    }

    std::array<Sample, kSamples> samples_{};
    std::size_t first_ = 0, count_ = 0;
    Clock::time_point begun_;
};

// --- open connections ------------------------------------------------------------

// Every open connection, by client address. At a cap, a connection waiting
// for its next request makes room for the new one; when none waits, the new
// one is refused.
class Connections {
public:
    Connections(std::size_t total, std::size_t per_address)
        : max_total_(total), max_per_address_(per_address) {}

    using Closer = std::function<void()>;
    // The new connection's number, or nothing when there is no room for it.
    std::optional<std::uint64_t> admit(const std::string& address, Closer closer) {
        std::lock_guard lock(mutex_);
        if (per_address_[address] >= max_per_address_ && !evict_idle(&address)) {
            if (per_address_[address] == 0) per_address_.erase(address);
            return std::nullopt;
        }
        if (total_ >= max_total_ && !evict_idle(nullptr)) return std::nullopt;
        std::uint64_t id = ++last_id_;
        entries_.emplace(id, Entry{address, true, std::move(closer)});
        ++per_address_[address];
        ++total_;
        return id;
    }
    // How many connections have ended since the last call.
    std::size_t take_ended() {
        std::lock_guard lock(mutex_);
        return std::exchange(ended_, 0);
    }
    // False when the connection was closed to make room meanwhile.
    bool set_idle(std::uint64_t id, bool idle) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(id);
        if (it == entries_.end()) return false;
        it->second.idle = idle;
        return true;
    }
    void leave(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(id);
        if (it != entries_.end()) forget(it);
    }
    // On stopping: every connection that waits for a request ends now.
    void close_idle() {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (!it->second.idle) {
                ++it;
                continue;
            }
            it->second.close();
            it = forget(it);
        }
    }

private:
    struct Entry {
        std::string address;
        bool idle;
        Closer close;
    };
    using Map = std::map<std::uint64_t, Entry>;

    Map::iterator forget(Map::iterator it) {
        auto count = per_address_.find(it->second.address);
        if (--count->second == 0) per_address_.erase(count);
        --total_;
        ++ended_;
        return entries_.erase(it);
    }
    // The longest open idle connection (of `address` when given) is closed.
    bool evict_idle(const std::string* address) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (!it->second.idle || (address && it->second.address != *address)) continue;
            it->second.close();
            forget(it);
            return true;
        }
        return false;
    }

    std::mutex mutex_;
    std::size_t max_total_, max_per_address_;
    Map entries_;
    std::unordered_map<std::string, std::size_t> per_address_;
    std::size_t total_ = 0;
    std::size_t ended_ = 0;
    std::uint64_t last_id_ = 0;
};

struct Shared {
    const ServerOptions& options;
    Handler handler;
    Logger logger;
    Connections connections;
    std::atomic<bool> stopping{false};
};

std::int64_t ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// --- one connection -----------------------------------------------------------------

// The piece the serving thread reads request bytes into. Not inlined: a
// coroutine that resumes on another thread must ask again, never keep the
// address it had.
[[gnu::noinline]] char* thread_piece() {
    thread_local auto piece = std::make_unique_for_overwrite<char[]>(kBodyPiece);
    return piece.get();
}

template <typename Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    Session(Stream stream, Shared& shared, std::string address)
        : stream_(std::move(stream)),
          shared_(shared),
          address_(std::move(address)),
          timer_(stream_.get_executor()) {}

    void set_id(std::uint64_t id) { id_ = id; }

    // Ends the connection; every operation on it completes at once.
    void close() {
        if (closed_) return;
        closed_ = true;
        beast::error_code ec;
        socket().shutdown(tcp::socket::shutdown_both, ec);
        socket().close(ec);
        timer_.cancel();
    }
    // Ends a transfer that fell below the minimum rate with a reset: the
    // bytes waiting for a reader that takes none are dropped at once, not
    // kept by the system for minutes after.
    void abort() {
        beast::error_code ec;
        socket().set_option(asio::socket_base::linger(true, 0), ec);
        close();
    }

    static asio::awaitable<void> run(std::shared_ptr<Session> self) {
        asio::co_spawn(self->stream_.get_executor(), watchdog(self), asio::detached);
        co_await self->serve();
        self->close();
        self->shared_.connections.leave(self->id_);
    }

private:
    using Parser = bhttp::request_parser<bhttp::buffer_body>;
    static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;

    tcp::socket& socket() { return beast::get_lowest_layer(stream_); }

    void set_deadline(Clock::time_point when) {
        deadline_ = when;
        if (when < timer_.expiry()) timer_.cancel();
    }

    // A body or an answer begins: from now on it must keep the minimum rate,
    // however long it takes.
    void begin_transfer() {
        auto now = Clock::now();
        transferring_ = true;
        moved_ = 0;
        rate_.start(now);
        next_sample_ = now + 1s;
        set_deadline(Clock::time_point::max());
        timer_.cancel();
    }
    void end_transfer(Clock::time_point deadline) {
        transferring_ = false;
        set_deadline(deadline);
    }

    // Closes the connection once its deadline has passed, or once its
    // transfer falls below the minimum rate, whatever it waits for.
    static asio::awaitable<void> watchdog(std::shared_ptr<Session> self) {
        while (!self->closed_) {
            self->timer_.expires_at(self->transferring_ ? std::min(self->deadline_, self->next_sample_)
                                                        : self->deadline_);
            co_await self->timer_.async_wait(kTuple);
            if (self->closed_) break;
            auto now = Clock::now();
            if (now >= self->deadline_) {
                self->close();
            } else if (self->transferring_ && now >= self->next_sample_) {
                self->next_sample_ = now + 1s;
                if (!self->rate_.keeps_up(now, self->moved_)) self->abort();
            }
        }
    }

    class RequestBody final : public Body {
    public:
        RequestBody(Session& session, Parser& parser, bool expects_continue)
            : session_(session), parser_(parser), expects_continue_(expects_continue) {}

        asio::awaitable<bool> read(const OnData& on_data) override {
            if (expects_continue_) {
                expects_continue_ = false;
                static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                session_.set_deadline(Clock::now() + kHeadTime);
                auto [ec, n] = co_await asio::async_write(session_.stream_, asio::buffer(kContinue), kTuple);
                if (ec) co_return false;
            }
            session_.begin_transfer();
            bool whole = parser_.chunked() ? co_await read_chunked(on_data) : co_await read_sized(on_data);
            session_.end_transfer(Clock::now() + kWorkTime);
            co_return whole;
        }

        // Whether the body has been read to its end, so the next request may follow.
        bool done() const { return parser_.chunked() ? parser_.is_done() : received_ == declared(); }
        // What the client may still send of it; all there is when that is not known.
        std::uint64_t unread() const {
            if (parser_.chunked()) return parser_.is_done() ? 0 : UINT64_MAX;
            return declared() - received_;
        }

    private:
        std::uint64_t declared() const { return parser_.content_length().value_or(0); }

        // Straight from the socket into large pieces: what the head's read
        // brought along first, then the rest.
        asio::awaitable<bool> read_sized(const OnData& on_data) {
            const std::uint64_t length = declared();
            auto& buffered = session_.buffer_;
            if (received_ < length && buffered.size() > 0) {
                auto take =
                    static_cast<std::size_t>(std::min<std::uint64_t>(buffered.size(), length - received_));
                received_ += take;
                session_.moved_ += take;
                bool more = on_data(static_cast<const char*>(buffered.data().data()), take);
                buffered.consume(take);
                if (!more) co_return false;
            }
            while (received_ < length) {
                auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBodyPiece, length - received_));
                std::string_view got = co_await session_.read_some(want);
                if (got.empty()) co_return false;
                received_ += got.size();
                session_.moved_ += got.size();
                if (!on_data(got.data(), got.size())) co_return false;
            }
            co_return true;
        }

        asio::awaitable<bool> read_chunked(const OnData& on_data) {
            auto piece = std::make_unique_for_overwrite<char[]>(kChunkedPiece);
            while (!parser_.is_done()) {
                auto& body = parser_.get().body();
                body.data = piece.get();
                body.size = kChunkedPiece;
                auto [ec, n] =
                    co_await bhttp::async_read(session_.stream_, session_.buffer_, parser_, kTuple);
                if (ec == bhttp::error::need_buffer) ec = {};
                if (ec) co_return false;
                session_.moved_ += n;
                std::size_t got = kChunkedPiece - body.size;
                if (got > 0 && !on_data(piece.get(), got)) co_return false;
            }
            co_return true;
        }

        Session& session_;
        Parser& parser_;
        bool expects_continue_;
        std::uint64_t received_ = 0;
    };

    asio::awaitable<void> serve() {
        set_deadline(Clock::now() + kHeadTime);
        if constexpr (kTls) {
            auto [ec] = co_await stream_.async_handshake(asio::ssl::stream_base::server, kTuple);
            if (ec) co_return;
        } else {
            // Bodies are read, and archives sent, as far as the socket takes them without a wait.
            beast::error_code ec;
            socket().non_blocking(true, ec);
            if (ec) co_return;
        }
        bool first = true;
        while (!closed_) {
            if (buffer_.size() == 0) {
                if (!first) set_deadline(Clock::now() + kIdleTime);
                auto [ec, n] = co_await stream_.async_read_some(buffer_.prepare(4096), kTuple);
                if (ec) co_return;
                buffer_.commit(n);
            }
            if (!shared_.connections.set_idle(id_, false)) co_return;
            if (!co_await one_request()) co_return;
            if (!shared_.connections.set_idle(id_, true)) co_return;
            if (shared_.stopping) co_return;
            first = false;
        }
    }

    // Serves one request; false when the connection is to end.
    asio::awaitable<bool> one_request() {
        auto start = Clock::now();
        set_deadline(start + kHeadTime);
        Parser parser;
        parser.header_limit(static_cast<std::uint32_t>(kHeadBytes));
        parser.body_limit(boost::none);
        auto [ec, n] = co_await bhttp::async_read_header(stream_, buffer_, parser, kTuple);
        Request req;
        req.address = address_;
        if (ec == bhttp::error::header_limit) {
            co_await refuse(req, start, 431, "The request head is too large");
            co_return false;
        }
        if (ec) {
            if (ec.category() == bhttp::make_error_code(bhttp::error::end_of_stream).category() &&
                ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message)
                co_await refuse(req, start, 400, "The request is malformed");
            co_return false;
        }
        auto& head = parser.get();
        if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) > kHeadLines) {
            co_await refuse(req, start, 431, "The request head has too many lines");
            co_return false;
        }
        req.method = std::string(head.method_string());
        req.target = std::string(head.target());
        req.path = req.target.substr(0, req.target.find('?'));
        for (const auto& field : head) req.headers.emplace_back(field.name_string(), field.value());
        if (auto length = parser.content_length()) req.content_length = *length;
        bool expects_continue = beast::iequals(head[bhttp::field::expect], "100-continue");
        bool keep_alive = head.keep_alive();
        unsigned version = head.version();

        RequestBody body(*this, parser, expects_continue);
        set_deadline(Clock::now() + kWorkTime);
        Answer answer;
        bool failed = false;
        try {
            answer = co_await shared_.handler(req, body);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            failed = true;
        }
        if (failed)
            answer = Answer{500, "text/plain; charset=utf-8", "The service failed; try again later", {}, {}};
        // A body not read whole must not be taken for the next request.
        bool keep = keep_alive && body.done() && !shared_.stopping;
        bool sent = co_await send(answer, version, keep);
        shared_.logger(req, answer.status, ms_since(start));
        if (sent && !keep) co_await linger(body.unread());
        co_return sent&& keep;
    }

    asio::awaitable<void> refuse(Request& req, Clock::time_point start, int status, const char* message) {
        req.method = "-";
        req.path = "-";
        Answer answer{status, "text/plain; charset=utf-8", message, {}, {}};
        bool sent = co_await send(answer, 11, false);
        shared_.logger(req, status, ms_since(start));
        if (sent) co_await linger(UINT64_MAX);
    }

    template <typename Message>
    void head_of(Message& res, const Answer& answer, bool keep) {
        for (const auto& [name, value] : shared_.options.every_answer) res.set(name, value);
        for (const auto& [name, value] : answer.headers) res.set(name, value);
        if (!answer.content_type.empty()) res.set(bhttp::field::content_type, answer.content_type);
        res.keep_alive(keep);
    }

    asio::awaitable<bool> send(const Answer& answer, unsigned version, bool keep) {
        begin_transfer();
        bool sent = answer.file ? co_await send_file(answer, version, keep)
                                : co_await send_text(answer, version, keep);
        end_transfer(Clock::now() + kHeadTime);
        co_return sent;
    }

    // Written as the client takes it, so that its rate counts every piece.
    asio::awaitable<bool> send_text(const Answer& answer, unsigned version, bool keep) {
        bhttp::response<bhttp::string_body> res{static_cast<bhttp::status>(answer.status), version};
        head_of(res, answer, keep);
        res.body() = answer.body;
        res.prepare_payload();
        bhttp::response_serializer<bhttp::string_body> serializer{res};
        while (!serializer.is_done()) {
            auto [ec, n] = co_await bhttp::async_write_some(stream_, serializer, kTuple);
            if (ec) co_return false;
            moved_ += n;
        }
        co_return true;
    }

    asio::awaitable<bool> send_file(const Answer& answer, unsigned version, bool keep) {
        const std::uint64_t size = answer.file->size();
        bhttp::response<bhttp::empty_body> res{static_cast<bhttp::status>(answer.status), version};
        head_of(res, answer, keep);
        res.content_length(size);
        bhttp::response_serializer<bhttp::empty_body> serializer{res};
        auto [ec, n] = co_await bhttp::async_write_header(stream_, serializer, kTuple);
        if (ec) co_return false;
        moved_ += n;
        const int fd = answer.file->fd();
        off_t offset = 0;
        // An archive that is no file (in the database) is read piece by piece.
        if (kTls || fd < 0) {
            auto piece = std::make_unique_for_overwrite<char[]>(kChunkedPiece);
            while (static_cast<std::uint64_t>(offset) < size) {
                std::size_t want = static_cast<std::size_t>(
                    std::min<std::uint64_t>(kChunkedPiece, size - static_cast<std::uint64_t>(offset)));
                auto got = answer.file->read(static_cast<std::uint64_t>(offset), piece.get(), want);
                if (got <= 0) co_return false;
                // Counted as the client takes it, part by part.
                for (std::size_t done = 0; done < static_cast<std::size_t>(got);) {
                    auto [wec, wn] = co_await stream_.async_write_some(
                        asio::buffer(piece.get() + done, static_cast<std::size_t>(got) - done), kTuple);
                    if (wec) co_return false;
                    done += wn;
                    moved_ += wn;
                }
                offset += got;
            }
        } else {
            // The kernel copies from the file to the socket; the bytes never pass through here.
            while (static_cast<std::uint64_t>(offset) < size) {
                std::size_t left = static_cast<std::size_t>(size - static_cast<std::uint64_t>(offset));
                ssize_t sent = ::sendfile(socket().native_handle(), fd, &offset, std::min(left, kSendPiece));
                if (sent > 0) {
                    moved_ += static_cast<std::uint64_t>(sent);
                    // The thread's other connections take their turn before the next piece.
                    co_await asio::post(stream_.get_executor(), asio::use_awaitable);
                    if (closed_) co_return false;
                    continue;
                }
                if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
                    auto [wec] = co_await socket().async_wait(tcp::socket::wait_write, kTuple);
                    if (wec) co_return false;
                    continue;
                }
                co_return false;  // the file ended early or the client went away
            }
        }
        co_return true;
    }

    // Up to `most` bytes of the request as they come, valid until the
    // coroutine next waits; empty on an error or at the end. A connection
    // that waits for its client holds no buffer for them: they are read once
    // there, into the thread's own.
    asio::awaitable<std::string_view> read_some(std::size_t most) {
        if constexpr (kTls) {
            if (!tls_piece_) tls_piece_ = std::make_unique_for_overwrite<char[]>(kTlsPiece);
            auto [ec, n] = co_await stream_.async_read_some(
                asio::buffer(tls_piece_.get(), std::min(most, kTlsPiece)), kTuple);
            co_return ec ? std::string_view() : std::string_view(tls_piece_.get(), n);
        } else {
            co_return co_await read_raw(most);
        }
    }
    // The bytes on the socket itself, as read_some gives them.
    asio::awaitable<std::string_view> read_raw(std::size_t most) {
        // The thread's other connections take their turn between two pieces.
        co_await asio::post(stream_.get_executor(), asio::use_awaitable);
        for (;;) {
            if (closed_) co_return std::string_view();
            char* piece = thread_piece();
            beast::error_code ec;
            std::size_t n = socket().read_some(asio::buffer(piece, std::min(most, kBodyPiece)), ec);
            if (ec == asio::error::would_block) {
                auto [wec] = co_await socket().async_wait(tcp::socket::wait_read, kTuple);
                if (wec) co_return std::string_view();
                continue;
            }
            co_return ec ? std::string_view() : std::string_view(piece, n);
        }
    }

    // After an answer that ends the connection: this side is closed for
    // sending, and what the client still sends is read and dropped until it
    // has sent all it said it would, ends its side, or the time is up. A
    // client that sends its whole body before it reads the answer would
    // otherwise be reset by the close, and lose the answer with it.
    asio::awaitable<void> linger(std::uint64_t unread) {
        // Lingering holds nobody up: at a cap, it makes room as an idle connection does.
        if (!shared_.connections.set_idle(id_, true)) co_return;
        const auto until = Clock::now() + (shared_.stopping ? kStopLinger : kLingerTime);
        if constexpr (kTls) {
            set_deadline(std::min(until, Clock::now() + kLingerQuiet));
            co_await stream_.async_shutdown(kTuple);
        } else {
            beast::error_code ec;
            socket().shutdown(tcp::socket::shutdown_send, ec);
        }
        std::uint64_t dropped = buffer_.size();
        buffer_.consume(buffer_.size());
        if (dropped >= unread) co_return;
        while (!closed_ && dropped < unread) {
            set_deadline(std::min(until, Clock::now() + kLingerQuiet));
            std::string_view got = co_await read_raw(kBodyPiece);
            if (got.empty()) break;
            dropped += got.size();
        }
    }

    Stream stream_;
    Shared& shared_;
    std::string address_;
    std::uint64_t id_ = 0;
    beast::flat_buffer buffer_{kReadBuffer};
    asio::steady_timer timer_;
    Clock::time_point deadline_ = Clock::now() + kHeadTime;
    bool closed_ = false;
    // The transfer under way, if any: what it moved and its rate.
    bool transferring_ = false;
    std::uint64_t moved_ = 0;
    RateWindow rate_;
    Clock::time_point next_sample_;
    std::unique_ptr<char[]> tls_piece_;
};

// More descriptors than the default 1024, so that thousands of connections fit.
std::size_t raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

std::string Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    }
    return {};
}

int serve(const ServerOptions& options, Handler handler, Logger logger,
          const std::function<void(int port)>& on_listening) {
    ::signal(SIGPIPE, SIG_IGN);
    std::size_t descriptors = raise_descriptor_limit();
    // Room for the database, the archives being sent or received and the listener.
    std::size_t total = std::min<std::size_t>(static_cast<std::size_t>(options.max_connections),
                                              descriptors > 256 ? (descriptors - 64) / 2 : 64);

    std::optional<asio::ssl::context> tls;
    if (!options.tls_cert.empty()) {
        tls.emplace(asio::ssl::context::tls_server);
        beast::error_code ec;
        tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                             asio::ssl::context::no_tlsv1_1,
                         ec);
        if (!ec) tls->use_certificate_chain_file(options.tls_cert.string(), ec);
        if (!ec) tls->use_private_key_file(options.tls_key.string(), asio::ssl::context::pem, ec);
        if (ec) {
            std::fprintf(stderr, "ombrelvistan-sync: cannot use the certificate %s with the key %s\n",
                         options.tls_cert.c_str(), options.tls_key.c_str());
            return 1;
        }
    }

    asio::io_context io(options.threads);
    tcp::acceptor acceptor(io);
    beast::error_code ec;
    tcp::resolver resolver(io);
    auto endpoints = resolver.resolve(options.host, std::to_string(options.port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (!ec && !endpoints.empty()) {
        tcp::endpoint endpoint = *endpoints.begin();
        acceptor.open(endpoint.protocol(), ec);
        if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    } else if (!ec) {
        ec = asio::error::host_not_found;
    }
    if (ec) {
        std::fprintf(stderr, "ombrelvistan-sync: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        return 1;
    }
    on_listening(acceptor.local_endpoint().port());

    Shared shared{options, std::move(handler), std::move(logger),
                  Connections(total, static_cast<std::size_t>(options.max_connections_per_address))};

    auto accept = [&]() -> asio::awaitable<void> {
        asio::steady_timer pause(io);
        while (!shared.stopping) {
            auto [aec, socket] = co_await acceptor.async_accept(asio::make_strand(io), kTuple);
            if (shared.stopping) break;
            if (aec) {
                // Out of descriptors: wait for some to be given back rather than spin.
                pause.expires_after(50ms);
                co_await pause.async_wait(kTuple);
                continue;
            }
            beast::error_code oec;
            socket.set_option(tcp::no_delay(true), oec);
            auto remote = socket.remote_endpoint(oec);
            if (oec) continue;
            std::string address = remote.address().to_string();
            auto executor = socket.get_executor();
            auto admit = [&](auto session) {
                std::weak_ptr weak = session;
                auto id = shared.connections.admit(address, [weak, executor] {
                    asio::post(executor, [weak] {
                        if (auto s = weak.lock()) s->close();
                    });
                });
                if (!id) return;
                session->set_id(*id);
                asio::co_spawn(executor, std::decay_t<decltype(*session)>::run(session), asio::detached);
            };
            if (tls) {
                admit(std::make_shared<Session<asio::ssl::stream<tcp::socket>>>(
                    asio::ssl::stream<tcp::socket>(std::move(socket), *tls), shared, address));
            } else {
                admit(std::make_shared<Session<tcp::socket>>(std::move(socket), shared, address));
            }
        }
    };
    asio::co_spawn(io, accept, asio::detached);

    // What the connections of a burst used goes back to the system once they
    // have ended: the allocator keeps freed memory otherwise, and the service
    // stayed as large as its largest crowd.
    asio::steady_timer trim(io);
    auto give_back = [&]() -> asio::awaitable<void> {
        while (!shared.stopping) {
            trim.expires_after(kTrimEvery);
            co_await trim.async_wait(kTuple);
            if (shared.connections.take_ended() >= kTrimAfter) ::malloc_trim(0);
        }
    };
    asio::co_spawn(io, give_back, asio::detached);

    asio::signal_set signals(io, SIGTERM, SIGINT);
    signals.async_wait([&](const beast::error_code& sec, int) {
        if (sec) return;
        std::fprintf(stderr, "ombrelvistan-sync: stopping after the requests in flight\n");
        shared.stopping = true;
        beast::error_code cec;
        acceptor.close(cec);
        trim.cancel();
        shared.connections.close_idle();
    });

    std::vector<std::thread> threads;
    for (int i = 1; i < options.threads; ++i) threads.emplace_back([&] { io.run(); });
    io.run();
    for (auto& t : threads) t.join();
    std::fprintf(stderr, "ombrelvistan-sync: stopped\n");
    return 0;
}

}  // namespace ov::sync::http
