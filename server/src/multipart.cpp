/*
 * Splits a multipart/form-data body into parts while bytes keep arriving. feed sends large chunks
 * inside a part body to pass_body, which forwards them to on_data where they stand. It appends the
 * rest to buffer_ and calls step until step stalls. step moves through preamble, boundary, headers
 * and body to end, and calls parse_headers, which reports each part's name and filename through
 * on_part. Malformed input or any callback returning false moves the parser to failed, and it
 * stays there. form_boundary pulls out the boundary string the constructor needs.
 */
#include "multipart.hpp"

#include <string.h>

#include <algorithm>
#include <cctype>

namespace ov::sync {
namespace {

// Caps the bytes held while looking for the first boundary or for a part's blank header line. Past
// this size the body fails instead of growing the buffer.
constexpr std::size_t kMaxHeaderBlock = std::size_t{8} * 1024;

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The parameter `key` of a header value such as `form-data; name="file"`.
std::optional<std::string> parameter(std::string_view value, std::string_view key) {
    // Walks the ';'-separated parameters that follow the leading value, such as form-data. A
    // parameter without '=' ends the search with nothing.
    std::size_t at = value.find(';');
    while (at != std::string_view::npos) {
        std::string_view rest = trim(value.substr(at + 1));
        std::size_t eq = rest.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        std::string_view name = trim(rest.substr(0, eq));
        std::string_view raw = trim(rest.substr(eq + 1));
        std::string out;
        std::size_t consumed = 0;
        // Quoted value: a backslash takes the next character literally, so "a\"b" gives a"b. A
        // quote that never closes gives nothing.
        if (!raw.empty() && raw.front() == '"') {
            std::size_t i = 1;
            for (; i < raw.size() && raw[i] != '"'; ++i) {
                if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
                out += raw[i];
            }
            if (i >= raw.size()) return std::nullopt;
            consumed = i + 1;
        } else {
            // An unquoted value runs to the next ';' or to the end of the header.
            consumed = std::min(raw.find(';'), raw.size());
            out = std::string(trim(raw.substr(0, consumed)));
        }
        if (iequals(name, key)) return out;
        std::size_t next = raw.substr(consumed).find(';');
        if (next == std::string_view::npos) return std::nullopt;
        // raw is a view into value, so the next ';' after this value is turned back into an offset
        // within value.
        at = static_cast<std::size_t>(raw.data() + consumed + next - value.data());
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> form_boundary(std::string_view content_type) {
    std::string_view type = trim(content_type.substr(0, content_type.find(';')));
    if (!iequals(type, "multipart/form-data")) return std::nullopt;
    auto boundary = parameter(content_type, "boundary");
    // Only boundaries of 1 to 70 characters are accepted. An empty boundary would make every "--"
    // a delimiter.
    if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
    return boundary;
}

// first_ has no leading CRLF because the body may open directly with the boundary. Every later
// boundary is preceded by a CRLF that belongs to the delimiter, not to the part's data.
MultipartStream::MultipartStream(const std::string& boundary, OnPart on_part, OnData on_data)
    : first_("--" + boundary),
      delimiter_("\r\n--" + boundary),
      on_part_(std::move(on_part)),
      on_data_(std::move(on_data)) {}

bool MultipartStream::feed(const char* data, std::size_t size) {
    if (state_ == State::failed) return false;
    // After the closing boundary, later bytes are accepted and thrown away.
    if (state_ == State::end) return true;  // an epilogue carries no meaning
    // Inside a body with at least a delimiter's length of input, the bytes go out through
    // pass_body without a copy. Shorter leftovers go to the buffer, so step can match a delimiter
    // split across calls.
    while (state_ == State::body && size >= delimiter_.size()) {
        std::size_t used = pass_body(data, size);
        if (state_ == State::failed) return false;
        data += used;
        size -= used;
    }
    buffer_.append(data, size);
    // Runs steps until one needs more bytes, reaches the end or fails.
    while (step()) {
    }
    return state_ != State::failed;
}

// One move of the parser over the buffer; false when it needs more bytes or is done.
bool MultipartStream::step() {
    auto fail = [&] {
        state_ = State::failed;
        return false;
    };
    switch (state_) {
        case State::preamble: {
            // The first boundary may appear anywhere; the preamble before it is discarded.
            std::size_t at = buffer_.find(first_);
            if (at == std::string::npos) {
                if (buffer_.size() > kMaxHeaderBlock) return fail();
                return false;
            }
            buffer_.erase(0, at + first_.size());
            state_ = State::after_boundary;
            return true;
        }
        case State::after_boundary:
            // Right after a delimiter, "--" closes the body and CRLF opens another part; anything
            // else is malformed.
            if (buffer_.size() < 2) return false;
            if (buffer_.compare(0, 2, "--") == 0) {
                state_ = State::end;
                buffer_.clear();
                return false;
            }
            if (buffer_.compare(0, 2, "\r\n") != 0) return fail();
            buffer_.erase(0, 2);
            state_ = State::headers;
            return true;
        case State::headers: {
            std::size_t end = buffer_.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (buffer_.size() > kMaxHeaderBlock) return fail();
                return false;
            }
            // The block handed over excludes the blank line that ends the headers.
            if (!parse_headers(std::string_view(buffer_).substr(0, end))) return fail();
            buffer_.erase(0, end + 4);
            state_ = State::body;
            return true;
        }
        case State::body: {
            std::size_t at = buffer_.find(delimiter_);
            if (at == std::string::npos) {
                // Everything but a tail that could be the start of the delimiter.
                std::size_t keep = std::min(buffer_.size(), delimiter_.size() - 1);
                std::size_t pass = buffer_.size() - keep;
                if (pass > 0) {
                    if (!on_data_(buffer_.data(), pass)) return fail();
                    buffer_.erase(0, pass);
                }
                return false;
            }
            // Bytes before the delimiter end the current part; the delimiter itself, with its
            // CRLF, is dropped.
            if (at > 0 && !on_data_(buffer_.data(), at)) return fail();
            buffer_.erase(0, at + delimiter_.size());
            state_ = State::after_boundary;
            return true;
        }
        case State::end:
        case State::failed:
            return false;
    }
    return false;
}

// Inside a part's body, with at least a delimiter's length of new bytes: they
// go to the caller where they stand, not through the buffer, which keeps only
// the tail that could begin a delimiter. The bytes of `data` used.
std::size_t MultipartStream::pass_body(const char* data, std::size_t size) {
    const std::size_t d = delimiter_.size();
    auto refused = [&] {
        state_ = State::failed;
        return std::size_t{0};
    };
    // The kept tail has at most d - 1 bytes, so any delimiter it starts must end in the next d - 1
    // bytes, and feed guarantees that size is at least d. The return value counts only new bytes:
    // with a tail of 4, d = 5 and a match at 2, it returns 2 + 5 - 4 = 3.
    if (!buffer_.empty()) {
        // A delimiter that begins in the kept tail ends within d - 1 new bytes.
        const std::size_t tail = buffer_.size();
        buffer_.append(data, d - 1);
        std::size_t at = buffer_.find(delimiter_);
        if (at != std::string::npos) {
            if (at > 0 && !on_data_(buffer_.data(), at)) return refused();
            buffer_.clear();
            state_ = State::after_boundary;
            return at + d - tail;
        }
        // No delimiter crosses the seam, so the whole old tail is part data.
        if (!on_data_(buffer_.data(), tail)) return refused();
        buffer_.clear();
    }
    // memmem searches the new bytes in place, with no copy into the buffer.
    const void* found = ::memmem(data, size, delimiter_.data(), d);
    if (found) {
        auto at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        if (at > 0 && !on_data_(data, at)) return refused();
        state_ = State::after_boundary;
        return at + d;
    }
    // Everything but the last d - 1 bytes goes out, and those are kept because they could begin a
    // delimiter. Since size is at least d, at least one byte goes out.
    if (!on_data_(data, size - (d - 1))) return refused();
    buffer_.assign(data + size - (d - 1), d - 1);
    return size;
}

// Header lines other than Content-Disposition are skipped, but each must contain a colon. The
// disposition must be form-data with a name, a later one replaces an earlier one, and a part
// without one is refused before on_part is called.
bool MultipartStream::parse_headers(std::string_view block) {
    FormPart part;
    bool disposition = false;
    while (!block.empty()) {
        std::size_t eol = block.find("\r\n");
        std::string_view line = block.substr(0, eol);
        block = eol == std::string_view::npos ? std::string_view() : block.substr(eol + 2);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        if (!iequals(trim(line.substr(0, colon)), "Content-Disposition")) continue;
        std::string_view value = trim(line.substr(colon + 1));
        if (!iequals(trim(value.substr(0, value.find(';'))), "form-data")) return false;
        auto name = parameter(value, "name");
        if (!name) return false;
        part.name = *name;
        part.filename = parameter(value, "filename");
        disposition = true;
    }
    return disposition && on_part_(part);
}

}  // namespace ov::sync
