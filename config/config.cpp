/*
 * Builds the host's start-up context: the embedded assets plus a shared, read-only capability that
 * grants a fixed list of plugin commands. It also works out the per-user data, config, temp and
 * web-data folders from environment variables, with fallbacks. build_app_context gets its
 * capability from standard_capability. user_dirs stands apart and reads the environment each time
 * it is called.
 */
#include "config.hpp"

#include <cstdlib>

#include "bridge/capability.hpp"

namespace ov {

Capability standard_capability() {
    Capability c;
    // Every command in the list below is granted with this same Grant value.
    const Grant main_local{{"main"}, true};
    const char* granted[] = {
        // SQL
        "plugin:sql|load",
        "plugin:sql|execute",
        "plugin:sql|execute_bytes",
        "plugin:sql|select",
        "plugin:sql|select_bytes",
        "plugin:sql|read_file",
        "plugin:sql|close",
        // file
        "plugin:fs|exists",
        "plugin:fs|mkdir",
        "plugin:fs|read_dir",
        "plugin:fs|read_file",
        "plugin:fs|open_read",
        "plugin:fs|stat",
        "plugin:fs|write_file",
        "plugin:fs|open_write",
        "plugin:fs|write_part",
        "plugin:fs|part_file",
        "plugin:fs|wrote_part",
        "plugin:fs|commit_write",
        "plugin:fs|abort_write",
        "plugin:fs|rename",
        "plugin:fs|remove",
        // path
        "plugin:path|resolve_directory",
        "plugin:path|join",
        "plugin:path|basename",
        // dialog
        "plugin:dialog|open",
        "plugin:dialog|save",
        "plugin:dialog|confirm",
        "plugin:dialog|message",
        // opener
        "plugin:shell|open",
    };
    // Each name in the list is granted once, in the order listed.
    for (const char* name : granted) c.grant(name, main_local);
    return c;
}

AppContext build_app_context() {
    AppContext ctx;
    ctx.assets = embedded_files();
    // The capability is built once and held behind a pointer to const, so whoever shares the
    // context can read it but not change it.
    ctx.capability = std::make_shared<const Capability>(standard_capability());
    return ctx;
}

namespace {

std::string env_or(const char* name, std::string fallback) {
    const char* v = std::getenv(name);
    // The base-directory conventions say relative values are to be ignored.
    if (v && *v == '/') return v;
    return fallback;
}

std::string strip_trailing_slash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

Dirs user_dirs() {
    const char* home_env = std::getenv("HOME");
    // An unset or empty HOME becomes "/", so the data fallback is then "//.local/share".
    const std::string home = home_env && *home_env ? home_env : "/";
    const std::string data = strip_trailing_slash(env_or("XDG_DATA_HOME", home + "/.local/share"));
    const std::string config = strip_trailing_slash(env_or("XDG_CONFIG_HOME", home + "/.config"));
    Dirs d;
    // With HOME=/home/u and no XDG_DATA_HOME this gives
    // "/home/u/.local/share/com.ombrelvistan.app".
    d.app_data = data + "/" + std::string(kIdentifier);
    d.app_config = config + "/" + std::string(kIdentifier);
    d.temp = strip_trailing_slash(env_or("TMPDIR", "/tmp"));
    d.web_data = d.app_data + "/webview";
    return d;
}

}  // namespace ov
