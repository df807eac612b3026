#pragma once
// Which paths the file commands may touch: the application data folder and
// everything below it, the temporary folder and its direct children, and the
// files the user picked in a dialog during this run.
//
// Paths are judged by where they really lead: every existing part of a path
// is resolved through its symbolic links, so a link can never carry a command
// outside, and a new name under a linked folder is judged by the link's target.

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config.hpp"

namespace ov {

// Whether the last part of a path is followed when it is a symbolic link.
// Removing a link removes the link itself, so it is judged where it stands.
enum class LastLink { follow, keep };

// The path with "." and ".." resolved and every existing symbolic link
// replaced by its target (the last one only with LastLink::follow); parts that
// do not exist are taken as written. Nothing when the path is not absolute,
// holds a NUL byte or passes through too many links.
std::optional<std::string> resolve_real_path(std::string_view path, LastLink last = LastLink::follow);

class FileScope {
public:
    // Allows "$APPDATA", "$APPDATA/*", "$APPDATA/**", "$TEMP" and "$TEMP/*".
    explicit FileScope(const Dirs& dirs);

    // Allows what lies below `folder`, never the folder itself, and nothing
    // picked: where the SQL service opens and reads databases.
    static FileScope inside(const std::string& folder);

    // The resolved path the file system is to be asked for, or nothing when
    // the path is outside the scope. Safe from any thread.
    std::optional<std::string> admit(std::string_view path, LastLink last = LastLink::follow) const;

    // Widens the scope for the rest of the run by a path the user picked; a
    // folder brings everything below it. Safe from any thread.
    void allow_picked(std::string_view path, bool with_contents = false);

private:
    struct Pattern {
        std::string base;                   // a folder, resolved when a path is judged
        std::vector<std::string> segments;  // "*" within a segment, "**" for whole segments
    };
    struct Picked {
        std::string path;  // resolved
        bool with_contents;
    };

    explicit FileScope(std::vector<Pattern> patterns) : patterns_(std::move(patterns)) {}

    std::vector<Pattern> patterns_;
    mutable std::mutex picked_mutex_;
    std::vector<Picked> picked_;
};

// "forbidden path: " + path
std::string forbidden_path(std::string_view path);

}  // namespace ov
