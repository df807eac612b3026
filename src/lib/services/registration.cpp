#include "services/registration.hpp"

#include "services/dialog.hpp"
#include "services/fs.hpp"
#include "services/opener.hpp"
#include "services/path.hpp"
#include "services/scope.hpp"
#include "services/sql.hpp"

namespace ov {

void register_services(ServiceRegistry& registry, const ServiceDeps& deps) {
    // One scope for the run: the dialogs widen what the file commands may touch.
    auto scope = std::make_shared<FileScope>(deps.dirs);
    // The path commands belong to the shell itself and come before the plugins.
    register_path_service(registry, deps.dirs);
    register_fs_service(registry, scope);
    register_dialog_service(registry, deps.dialogs, scope);
    auto sql = make_sql_service(deps.dirs);
    registry.add(sql);
    // Statements already queued when the window closes still reach the disk.
    registry.on_shutdown([sql] { sql->shutdown(std::chrono::seconds(5)); });
    register_opener_service(registry, deps.launcher);
}

}  // namespace ov
