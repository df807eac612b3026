#pragma once
// The path service ("path"): the application data folder, joining and the
// last segment of a path. Pure string work, except resolve_directory, which
// only reports the configured folder and does not create it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.hpp"
#include "bridge/registry.hpp"
#include "config.hpp"

namespace ov {

// The number the page uses for the application data folder.
inline constexpr int kAppDataDirectory = 14;

class PathService final : public Service {
public:
    explicit PathService(Dirs dirs);

    std::string_view name() const override { return "path"; }
    const Commands& commands() const override { return commands_; }

private:
    Dirs dirs_;
    Commands commands_;
};

void register_path_service(ServiceRegistry& registry, Dirs dirs);

// Every segment not ending in "/" or "\" gets a "/"; the whole is then
// normalised without looking at the disk. A later absolute segment is
// appended, not substituted.
std::string join_paths(const std::vector<std::string>& segments);

// The last segment of `path`, less `ext` when it ends with it; nothing when
// the path has no last segment ("/", "", "a/..").
std::optional<std::string> basename_of(std::string_view path, std::optional<std::string_view> ext);

}  // namespace ov
