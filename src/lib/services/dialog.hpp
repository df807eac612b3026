#pragma once
// The dialog service ("dialog"): open and save pickers, confirmation and
// message boxes, shown by the desktop's DialogProvider. A path the user picks
// is allowed to the file commands for the rest of the run.

#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"
#include "bridge/registry.hpp"
#include "services/desktop.hpp"
#include "services/scope.hpp"

namespace ov {

class DialogService final : public Service {
public:
    DialogService(std::shared_ptr<DialogProvider> provider, std::shared_ptr<FileScope> scope);

    std::string_view name() const override { return "dialog"; }
    // Replaces the page's alert (returns at once) and confirm (a promise).
    std::string init_script() const override;
    const Commands& commands() const override { return commands_; }

private:
    std::shared_ptr<DialogProvider> provider_;
    std::shared_ptr<FileScope> scope_;
    Commands commands_;
};

void register_dialog_service(ServiceRegistry& registry, std::shared_ptr<DialogProvider> provider,
                             std::shared_ptr<FileScope> scope);

// The name typed in a save dialog with the filter's first extension added when
// the name has none of its own ("deck" -> "deck.pdf", "deck.zip" stays).
std::string append_filter_extension(const std::string& path, const FileFilter& filter);

}  // namespace ov
