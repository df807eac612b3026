#pragma once
// Everything the host is configured with, compiled in.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "embedded.hpp"
// kScheme, kOrigin and the other names the page's scripts share with the host.
#include "wire_names.hpp"

namespace ov {

class Capability;

inline constexpr std::string_view kProductName = "ombrelvistan";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kIdentifier = "com.ombrelvistan.app";

struct WindowConfig {
    std::string label = "main";
    std::string title{kProductName};
    std::string url = "index.html";
    double width = 800.0;
    double height = 600.0;
    bool maximized = true;
    bool resizable = true;
    bool visible = true;
    bool focus = true;
    bool decorations = true;
    bool drag_drop = true;
};

inline constexpr int kIconWidth = 32;
inline constexpr int kIconHeight = 28;
// RGBA pixels of the window icon, generated from icons/ at build time.
extern const std::uint8_t kWindowIconRgba[kIconWidth * kIconHeight * 4];

struct AppContext {
    std::string product_name{kProductName};
    std::string version{kVersion};
    std::string identifier{kIdentifier};
    WindowConfig window;
    EmbeddedTable assets;
    std::shared_ptr<const Capability> capability;
};

// The application's one capability: every command the page uses, granted to
// the main window of our own page only.
Capability standard_capability();

// Deterministic; runs once, on the context thread.
AppContext build_app_context();

// Per-user folders, following the XDG base-directory conventions.
struct Dirs {
    std::string app_data;    // $XDG_DATA_HOME/com.ombrelvistan.app
    std::string app_config;  // $XDG_CONFIG_HOME/com.ombrelvistan.app
    std::string temp;        // $TMPDIR or /tmp
    std::string web_data;    // app_data/webview: local storage and IndexedDB
};
Dirs user_dirs();

}  // namespace ov
