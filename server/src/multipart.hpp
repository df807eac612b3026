#pragma once
// A multipart/form-data body split into its parts while it streams in, with
// bounded memory: part bodies pass straight through to the caller.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ov::sync {

struct FormPart {
    std::string name;
    std::optional<std::string> filename;
};

// The boundary of a "multipart/form-data; boundary=…" media type.
std::optional<std::string> form_boundary(std::string_view content_type);

class MultipartStream {
public:
    using OnPart = std::function<bool(const FormPart&)>;
    using OnData = std::function<bool(const char*, std::size_t)>;

    MultipartStream(const std::string& boundary, OnPart on_part, OnData on_data);

    // False once the body is malformed or a callback said no.
    bool feed(const char* data, std::size_t size);
    // True after the closing boundary.
    bool complete() const { return state_ == State::end; }

private:
    enum class State { preamble, after_boundary, headers, body, end, failed };
    bool step();
    std::size_t pass_body(const char* data, std::size_t size);
    bool parse_headers(std::string_view block);

    std::string first_, delimiter_;  // "--b" before the first part, "\r\n--b" before the others
    OnPart on_part_;
    OnData on_data_;
    State state_ = State::preamble;
    std::string buffer_;
};

}  // namespace ov::sync
