/*
 * Pure string handling of slash-separated paths, backing the "path" service. segments_of splits a
 * path, normalise folds "." and ".." without touching the disk, and join_paths and basename_of
 * build on both. The service's commands check their JSON arguments through Args and answer from
 * these helpers or from the configured folders.
 */
#include "services/path.hpp"

#include "services/args.hpp"

namespace ov {

namespace {

// Empty segments are dropped, so "/a//b/" gives {"a", "b"}. The views point into path, which must
// outlive them.
std::vector<std::string_view> segments_of(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) out.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) return out;
        start = slash + 1;
    }
}

// Example: "a/../../b" keeps "a", drops it at the first "..", keeps the second "..", then adds
// "b", giving "../b". "/.." gives "/", and an empty relative result gives "".
std::string normalise(std::string_view path) {
    const bool absolute = path.starts_with('/');
    std::vector<std::string_view> kept;
    for (const auto segment : segments_of(path)) {
        if (segment == ".") continue;
        if (segment == "..") {
            // A ".." that follows one already kept stacks on it instead of cancelling it.
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(segment);  // a relative path may climb; the root cannot
            }
            continue;
        }
        kept.push_back(segment);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    return out;
}

}  // namespace

std::string join_paths(const std::vector<std::string>& segments) {
    std::string joined;
    for (const auto& s : segments) {
        joined += s;
        // Example: {"/a", "b/", ".."} joins to "/a/b/../" and normalises to "/a". A backslash is
        // not a separator here, so "x\" followed by "y" stays the single segment "x\y".
        if (!s.ends_with('/') && !s.ends_with('\\')) joined += '/';
    }
    return normalise(joined);
}

std::optional<std::string> basename_of(std::string_view path, std::optional<std::string_view> ext) {
    std::string_view last;
    for (const auto segment : segments_of(path)) {
        // "." segments are skipped, so "a/." names "a"; "a/.." names "..", which has no basename.
        if (segment != ".") last = segment;
    }
    if (last.empty() || last == "..") return std::nullopt;
    // An ext equal to the whole name leaves an empty string, not nothing.
    if (ext && !ext->empty() && last.ends_with(*ext)) last.remove_suffix(ext->size());
    return std::string(last);
}

PathService::PathService(Dirs dirs) : dirs_(std::move(dirs)) {
    commands_ = {
        {"resolve_directory",
         [this](const Request& req, const Respond& respond) {
             Args args("resolve_directory", req.args);
             // Looked up by hand because the value must be an integer. A wrong number answers at
             // once, while a missing or mistyped key goes through the refusal below.
             const Json* directory = args.find("directory");
             if (!directory) {
                 args.fail("directory", "command resolve_directory missing required key directory");
             } else if (!directory->is_number_integer()) {
                 args.fail("directory",
                           "invalid type: " + std::string(directory->type_name()) + ", expected a number");
             } else if (directory->get<std::int64_t>() != kAppDataDirectory) {
                 respond(Reply::error("unknown base directory: " + directory->dump()));
                 return;
             }
             if (args.refused(respond)) return;
             respond(Reply::value(dirs_.app_data));
         }},
        {"join",
         [](const Request& req, const Respond& respond) {
             Args args("join", req.args);
             const Json* paths = args.find("paths");
             std::vector<std::string> segments;
             if (!paths) {
                 args.fail("paths", "command join missing required key paths");
             } else if (!paths->is_array()) {
                 args.fail("paths",
                           "invalid type: " + std::string(paths->type_name()) + ", expected a sequence");
             } else {
                 // The first element that is not a string stops the loop, so a single failure is
                 // reported.
                 for (const auto& p : *paths) {
                     if (!p.is_string()) {
                         args.fail("paths",
                                   "invalid type: " + std::string(p.type_name()) + ", expected a string");
                         break;
                     }
                     segments.push_back(p.get<std::string>());
                 }
             }
             if (args.refused(respond)) return;
             respond(Reply::value(join_paths(segments)));
         }},
        {"basename",
         [](const Request& req, const Respond& respond) {
             Args args("basename", req.args);
             const auto path = args.string("path");
             const auto ext = args.optional_string("ext");
             if (args.refused(respond)) return;
             // The view points into ext, which lives until the handler returns.
             auto name = basename_of(path, ext ? std::optional<std::string_view>(*ext) : std::nullopt);
             if (!name) {
                 respond(Reply::error("path does not have a basename"));
                 return;
             }
             respond(Reply::value(std::move(*name)));
         }},
    };
}

void register_path_service(ServiceRegistry& registry, Dirs dirs) {
    registry.add(std::make_shared<PathService>(std::move(dirs)));
}

}  // namespace ov
