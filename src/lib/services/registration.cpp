#include "services/registration.hpp"

#include "services/dialog.hpp"
#include "services/fs.hpp"
#include "services/opener.hpp"
#include "services/path.hpp"
#include "services/scope.hpp"
#include "services/sql.hpp"
#include "services/temp_register.hpp"

namespace ov {

void register_services(ServiceRegistry& registry, const ServiceDeps& deps) {
    // One scope for the run: the dialogs widen what the file commands may touch.
    auto scope = std::make_shared<FileScope>(deps.dirs);
    // The path commands belong to the shell itself and come before the plugins.
    register_path_service(registry, deps.dirs);
    // Writes of an earlier run killed halfway left their temporary files
    // where the user saved; the lists that run kept name them.
    std::shared_ptr<TempRegister> temps;
    if (!deps.dirs.app_data.empty()) {
        temps = std::make_shared<TempRegister>(deps.dirs.app_data + "/unfinished-writes", deps.dirs.app_data);
        temps->sweep();
    }
    register_fs_service(registry, scope, temps);
    register_dialog_service(registry, deps.dialogs, scope);
    auto sql = make_sql_service(deps.dirs);
    registry.add(sql);
    // Statements already queued when the window closes still reach the disk.
    registry.on_shutdown([sql] { sql->shutdown(std::chrono::seconds(5)); });
    register_opener_service(registry, deps.launcher);
}

}  // namespace ov
