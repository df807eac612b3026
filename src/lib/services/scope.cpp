/*
 * Decides which absolute paths the file commands may touch. resolve_real_path follows symbolic
 * links segment by segment, optionally sparing the last one. admit resolves both the asked path
 * and each pattern's base, then matches the segments below the base against globs: "*" matches
 * within one segment and "**" matches any number of whole segments. If no pattern matches, paths
 * picked in dialogs, recorded by allow_picked under picked_mutex_, admit themselves and, when
 * picked with contents, everything below them.
 */
#include "services/scope.hpp"

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <system_error>

namespace ov {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows before ELOOP

// Owning strings rather than views; empty segments from repeated slashes are dropped.
std::vector<std::string> split_segments(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) out.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

// Avoids a doubled slash at the root: "/" and "a" give "/a".
std::string child_of(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (out != "/") out += '/';
    out += name;
    return out;
}

// "/a/b" gives "/a", while "/a" and "/" both give "/", so ".." never climbs above the root.
std::string parent_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == 0 || slash == std::string::npos) return "/";
    return path.substr(0, slash);
}

// "*" matches any run of characters inside one segment.
bool segment_matches(std::string_view pattern, std::string_view text) {
    // On a mismatch, the text is retried one character later after the last star. Example: "a*c"
    // against "abbc": the star first takes nothing, "c" fails on "b", then the star takes "b",
    // then "bb", and "c" matches.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// "**" matches any number of whole segments.
bool segments_match(const std::vector<std::string>& pattern, std::size_t p,
                    const std::vector<std::string>& path, std::size_t s) {
    // "**" may take zero segments, so {"**"} also matches an empty rest, which is the base itself.
    if (p == pattern.size()) return s == path.size();
    if (pattern[p] == "**") {
        for (std::size_t k = s; k <= path.size(); ++k) {
            if (segments_match(pattern, p + 1, path, k)) return true;
        }
        return false;
    }
    if (s == path.size() || !segment_matches(pattern[p], path[s])) return false;
    return segments_match(pattern, p + 1, path, s + 1);
}

// The segments of `path` below `base`, or nothing when it is not at or below it.
std::optional<std::vector<std::string>> below(const std::string& base, const std::string& path) {
    // The character after the base must be a slash, so "/data2" is not below "/data".
    if (path == base) return std::vector<std::string>{};
    if (base == "/") return split_segments(path);
    if (path.size() > base.size() && path.starts_with(base) && path[base.size()] == '/') {
        return split_segments(std::string_view(path).substr(base.size() + 1));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> resolve_real_path(std::string_view path, LastLink last) {
    // Only absolute paths without a NUL are resolved; anything else is refused.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
    const auto parts = split_segments(path);
    std::deque<std::string> todo(parts.begin(), parts.end());
    std::string current = "/";
    int links = 0;
    while (!todo.empty()) {
        std::string part = std::move(todo.front());
        todo.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            // `current` holds no links, so its written parent is its real one.
            current = parent_of(current);
            continue;
        }
        std::string next = child_of(current, part);
        const bool is_last = todo.empty();
        struct stat st {};
        // A link in the middle of the path is always followed; the last segment is followed only
        // when follow is asked, so keep lets a path name the link itself.
        if (::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
            (!is_last || last == LastLink::follow)) {
            if (++links > kMaxLinks) return std::nullopt;
            std::error_code ec;
            const auto target = std::filesystem::read_symlink(next, ec).string();
            // A link that cannot be read refuses the whole path.
            if (ec) return std::nullopt;
            const auto target_parts = split_segments(target);
            // The target's segments go before what is left. A relative target resolves from the
            // link's folder, since current has not yet moved past the link.
            todo.insert(todo.begin(), target_parts.begin(), target_parts.end());
            if (target.starts_with('/')) current = "/";
            continue;
        }
        // A part that does not exist (or cannot be examined) is taken as
        // written; the file system cannot reach past it either.
        current = std::move(next);
    }
    return current;
}

FileScope::FileScope(const Dirs& dirs) {
    struct Entry {
        const std::string* base;
        std::vector<std::string> segments;
    };
    // app_data admits itself, its entries and anything below it; temp admits only itself and its
    // direct entries.
    const Entry entries[] = {
        {&dirs.app_data, {}},      // $APPDATA
        {&dirs.app_data, {"*"}},   // $APPDATA/*
        {&dirs.app_data, {"**"}},  // $APPDATA/**
        {&dirs.temp, {}},          // $TEMP
        {&dirs.temp, {"*"}},       // $TEMP/*
    };
    for (const auto& e : entries) patterns_.push_back(Pattern{*e.base, e.segments});
}

FileScope FileScope::inside(const std::string& folder) {
    // The leading "*" leaves the folder itself out; only what lies inside it, at any depth, is
    // admitted.
    return FileScope(std::vector<Pattern>{Pattern{folder, {"*", "**"}}});  // $FOLDER/*/**
}

std::optional<std::string> FileScope::admit(std::string_view path, LastLink last) const {
    auto real = resolve_real_path(path, last);
    if (!real) return std::nullopt;

    std::string resolved_for;  // the last base resolved, so each is resolved once
    std::optional<std::string> resolved_base;
    for (const auto& pattern : patterns_) {
        // Bases are resolved again on each call, so a link changed on disk takes effect at the
        // next admit; patterns that share a base in a row resolve it once.
        if (pattern.base != resolved_for || !resolved_base) {
            resolved_for = pattern.base;
            resolved_base = resolve_real_path(pattern.base);
        }
        // A base that does not resolve, such as an empty folder, admits nothing through its
        // patterns.
        if (!resolved_base) continue;
        const auto rest = below(*resolved_base, *real);
        if (rest && segments_match(pattern.segments, 0, *rest, 0)) return real;
    }

    const std::lock_guard lock(picked_mutex_);
    for (const auto& picked : picked_) {
        if (*real == picked.path) return real;
        // The picked path itself always matches exactly; paths below it match only when it was
        // picked with contents.
        if (picked.with_contents && below(picked.path, *real)) return real;
    }
    return std::nullopt;
}

void FileScope::allow_picked(std::string_view path, bool with_contents) {
    // Kept in both forms, so a picked link can be read through and removed.
    const auto followed = resolve_real_path(path, LastLink::follow);
    const auto kept = resolve_real_path(path, LastLink::keep);
    const std::lock_guard lock(picked_mutex_);
    if (followed) picked_.push_back(Picked{*followed, with_contents});
    if (kept && kept != followed) picked_.push_back(Picked{*kept, with_contents});
}

std::string forbidden_path(std::string_view path) {
    return "forbidden path: " + std::string(path);
}

}  // namespace ov
