/*
 * Serves the page's files, which are compiled into the program Brotli-compressed. resolve_embedded
 * percent-decodes and normalises a request path, then tries candidate keys in order by binary
 * search over the sorted table. It decompresses only the file that answers and labels it with
 * media_type, which trusts leading byte signatures before the extension. page_script returns the
 * generated host scripts as text views over their compiled bytes.
 */
#include "embedded.hpp"

#include <brotli/decode.h>

#include <algorithm>

#include "text/percent.hpp"

namespace ov {

namespace {

// lower_bound gives the first key not less than `key`, so the equality check is what makes the
// lookup exact; an absent key yields null.
const EmbeddedFile* find(EmbeddedTable table, std::string_view key) {
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const EmbeddedFile& f, std::string_view k) { return f.key < k; });
    if (it != table.end() && it->key == key) return &*it;
    return nullptr;
}

// Input is handed over whole, and output is drained 64 KiB at a time: each pass appends what the
// decoder produced to `out`. It loops only while the decoder asks for more output. Any other
// result ends the loop, and only SUCCESS yields a body, so truncated or corrupt data gives
// nothing.
std::optional<std::vector<std::uint8_t>> decompress(const EmbeddedFile& f) {
    std::vector<std::uint8_t> out;
    BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!st) return std::nullopt;
    size_t avail_in = f.size;
    const uint8_t* next_in = f.data;
    std::uint8_t buf[1 << 16];
    BrotliDecoderResult r;
    do {
        size_t avail_out = sizeof buf;
        uint8_t* next_out = buf;
        r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.insert(out.end(), buf, next_out);
    } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(st);
    if (r != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
    return out;
}

// A negative entry in `sig` matches any byte.
bool starts_with_bytes(std::span<const std::uint8_t> body, std::initializer_list<int> sig) {
    if (body.size() < sig.size()) return false;
    std::size_t i = 0;
    for (int b : sig) {
        if (b >= 0 && body[i] != b) return false;
        ++i;
    }
    return true;
}

}  // namespace

// Generated with the page's files.
extern const std::uint8_t kBridgeScript[];
extern const std::size_t kBridgeScriptSize;
extern const std::uint8_t kDialogsScript[];
extern const std::size_t kDialogsScriptSize;
extern const std::uint8_t kLinksScript[];
extern const std::size_t kLinksScriptSize;

std::string_view page_script(PageScript script) {
    const auto text = [](const std::uint8_t* bytes, std::size_t size) {
        return std::string_view(reinterpret_cast<const char*>(bytes), size);
    };
    switch (script) {
        case PageScript::bridge:
            return text(kBridgeScript, kBridgeScriptSize);
        case PageScript::dialogs:
            return text(kDialogsScript, kDialogsScriptSize);
        case PageScript::links:
            return text(kLinksScript, kLinksScriptSize);
    }
    // Reached only for a value outside the enum, giving an empty view.
    return {};
}

std::string media_type(std::string_view path, std::span<const std::uint8_t> body) {
    // Signatures first: the icon is a PNG whatever its name says.
    if (starts_with_bytes(body, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "image/png";
    if (starts_with_bytes(body, {0xFF, 0xD8, 0xFF})) return "image/jpeg";
    if (starts_with_bytes(body, {'G', 'I', 'F', '8'})) return "image/gif";
    if (starts_with_bytes(body, {'R', 'I', 'F', 'F', -1, -1, -1, -1, 'W', 'E', 'B', 'P'}))
        return "image/webp";
    if (starts_with_bytes(body, {'w', 'O', 'F', '2'})) return "font/woff2";
    if (starts_with_bytes(body, {'w', 'O', 'F', 'F'})) return "font/woff";
    if (starts_with_bytes(body, {'%', 'P', 'D', 'F', '-'})) return "application/pdf";
    // The extension runs from the last dot and keeps it, so "/app.min.js" gives ".js". A path
    // without a dot falls through to octet-stream.
    const auto dot = path.rfind('.');
    const auto ext = dot == std::string_view::npos ? std::string_view{} : path.substr(dot);
    if (ext == ".html") return "text/html";
    if (ext == ".js" || ext == ".mjs") return "text/javascript";
    if (ext == ".css") return "text/css";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".json") return "application/json";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".woff2") return "font/woff2";
    if (ext == ".woff") return "font/woff";
    if (ext == ".ttf") return "font/ttf";
    if (ext == ".txt") return "text/plain";
    return "application/octet-stream";
}

std::optional<EmbeddedResponse> resolve_embedded(EmbeddedTable table, std::string_view request_path) {
    std::string_view p = request_path;
    // Example: "/docs/" becomes "/docs", and then key "/docs". The candidates are "/docs",
    // "/docs.html", "/docs/index.html" and "/index.html". Both "" and "/" become "/index.html".
    if (p.ends_with('/')) p.remove_suffix(1);
    std::string path = percent_decode(p);
    if (path.empty()) {
        path = "index.html";
    } else if (path.front() == '/') {
        path.erase(0, 1);
    }
    const std::string key = "/" + path;
    // The start page comes last, so a path that matches nothing else still answers with it.
    const std::string candidates[] = {key, key + ".html", key + "/index.html", "/index.html"};
    for (const auto& k : candidates) {
        if (const EmbeddedFile* f = find(table, k)) {
            auto body = decompress(*f);
            // A failed decompression ends the search; later candidates are not tried.
            if (!body) return std::nullopt;
            // The type comes from the key that answered, so "/docs" served from "/docs/index.html"
            // is text/html.
            auto mime = media_type(k, *body);
            return EmbeddedResponse{k, std::move(*body), std::move(mime)};
        }
    }
    return std::nullopt;
}

}  // namespace ov
