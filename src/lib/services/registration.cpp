#include "services/registration.hpp"

#include "services/dialog.hpp"
#include "services/fs.hpp"
#include "services/opener.hpp"
#include "services/path.hpp"
#include "services/scope.hpp"

namespace ov {

namespace {

// Stands in for a service whose commands are not offered yet.
class PendingService final : public Service {
public:
    explicit PendingService(std::string name) : name_(std::move(name)) {}
    std::string_view name() const override { return name_; }
    void handle(std::string_view, Request req, Respond respond) override {
        respond(Reply::error(not_found(req.cmd)));
    }

private:
    std::string name_;
};

}  // namespace

void register_services(ShellBuilder& builder, const ServiceDeps& deps) {
    auto& registry = builder.services;
    // One scope for the run: the dialogs widen what the file commands may touch.
    auto scope = std::make_shared<FileScope>(deps.dirs);
    // The path commands belong to the shell itself and come before the plugins.
    register_path_service(registry, deps.dirs);
    register_dialog_service(registry, deps.dialogs, scope);
    register_fs_service(registry, scope);
    register_dialog_service(registry, deps.dialogs, scope);
    registry.add(std::make_shared<PendingService>("sql"));
    register_opener_service(registry, deps.launcher);
}

}  // namespace ov
