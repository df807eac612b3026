/*
 * Keeps a table of commands and their grants and says whether a window and origin may send a
 * command. grant adds to an existing entry or appends a new one, so each command appears once.
 * allows passes when any grant that fits the origin has a window pattern matching the label.
 */
#include "bridge/capability.hpp"

namespace ov {

namespace {

// Window-label patterns are plain labels or "*"-globs.
bool label_matches(std::string_view pattern, std::string_view label) {
    if (pattern == "*") return true;
    // Only a trailing star is a glob: "main*" matches "main" and "main-2", but not "sub-main".
    if (pattern.ends_with('*')) return label.starts_with(pattern.substr(0, pattern.size() - 1));
    return pattern == label;
}

}  // namespace

void Capability::grant(std::string command, Grant g) {
    for (auto& [name, grants] : table_) {
        if (name == command) {
            grants.push_back(std::move(g));
            return;
        }
    }
    table_.emplace_back(std::move(command), std::vector<Grant>{std::move(g)});
}

bool Capability::allows(std::string_view command, std::string_view window, bool local_origin) const {
    for (const auto& [name, grants] : table_) {
        if (name != command) continue;
        for (const auto& g : grants) {
            // A local-only grant counts for nothing when the document is foreign; another grant
            // may still allow the command.
            if (g.local_only && !local_origin) continue;
            for (const auto& w : g.windows) {
                if (label_matches(w, window)) return true;
            }
        }
        return false;
    }
    return false;
}

std::vector<std::string> Capability::commands() const {
    std::vector<std::string> out;
    out.reserve(table_.size());
    for (const auto& [name, _] : table_) out.push_back(name);
    return out;
}

}  // namespace ov
