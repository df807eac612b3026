#include "services/opener.hpp"

#include <regex>

#include "embedded.hpp"
#include "services/args.hpp"

namespace ov {

namespace {

// Characters that can hide or reorder what a person reads in an address, or end it early for the
// program that receives it: C0 and C1 controls, DEL, the line and paragraph separators and the
// bidirectional embeddings, overrides and isolates.
bool disguises(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// True when `text` is well-formed UTF-8 and holds none of the characters above.
bool plainly_readable(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            c = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            c = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            c = (c << 6) | (next & 0x3f);
        }
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
        if (disguises(c)) return false;
        i += length;
    }
    return true;
}

}  // namespace

bool may_open(const std::string& address) {
    static const std::regex pattern{std::string(kOpenPattern), std::regex::ECMAScript};
    // A line break could smuggle a second address or argument past the pattern, which only looks at
    // the start; a direction override could show the user another address than the one opened.
    const bool has_control = !plainly_readable(address);
    // The pattern decides within its first few characters; the rest only has
    // to be non-empty. A short prefix keeps the backtracking matcher from
    // recursing once per character of a very long address.
    constexpr std::size_t kDecidingPrefix = 64;
    return !has_control && std::regex_search(address.substr(0, kDecidingPrefix), pattern);
}

std::string OpenerService::init_script() const {
    return std::string(page_script(PageScript::links));
}

OpenerService::OpenerService(std::shared_ptr<UriLauncher> launcher) : launcher_(std::move(launcher)) {
    commands_ = {
        {"open",
         [this](const Request& req, const Respond& respond) {
             Args args("open", req.args);
             const auto path = args.string("path");
             if (args.refused(respond)) return;
             if (!may_open(path)) {
                 respond(Reply::error("the address " + path +
                                      " is not allowed to be opened: it does not match " +
                                      std::string(kOpenPattern)));
                 return;
             }
             if (!launcher_) {
                 respond(Reply::error("no links can be opened here"));
                 return;
             }
             if (auto failure = launcher_->launch(path)) {
                 respond(Reply::error(std::move(*failure)));
                 return;
             }
             respond(Reply::value(nullptr));
         }},
    };
}

void register_opener_service(ServiceRegistry& registry, std::shared_ptr<UriLauncher> launcher) {
    registry.add(std::make_shared<OpenerService>(std::move(launcher)));
}

}  // namespace ov
