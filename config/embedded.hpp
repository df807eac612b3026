#pragma once
// The page's files, compiled in Brotli-compressed and looked up by URL path.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

struct EmbeddedFile {
    std::string_view key;  // "/index.html"
    const std::uint8_t* data;
    std::size_t size;  // compressed length
};

// Sorted by key, so a lookup is a binary search.
using EmbeddedTable = std::span<const EmbeddedFile>;

// The table generated from the page's build.
EmbeddedTable embedded_files();

struct EmbeddedResponse {
    std::string key;  // the key that answered
    std::vector<std::uint8_t> body;
    std::string mime;
};

// Maps a request path of the app's origin to a file: trailing "/" dropped,
// percent-decoded, then the key, key + ".html", key + "/index.html" and the
// start page in turn. Decompresses only the file that answers.
std::optional<EmbeddedResponse> resolve_embedded(EmbeddedTable table, std::string_view request_path);

// The scripts the host runs in the page before the page's own, built from
// ui/native/host/ beside the page's files. The bridge's holds kKeyMarker
// ("@KEY@") where the page's key goes.
enum class PageScript { bridge, dialogs, links };
std::string_view page_script(PageScript script);

// Media type from the leading bytes, then from the extension.
std::string media_type(std::string_view path, std::span<const std::uint8_t> body);

}  // namespace ov
