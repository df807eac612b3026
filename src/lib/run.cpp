#include "run.hpp"

#include <pthread.h>

#include <cstdlib>
#include <memory>

#include "services/registration.hpp"
#include "shell/app.hpp"
#include "shell/desktop.hpp"
#include "startup.hpp"

#if __has_include("services/sql.hpp")
#include "services/sql.hpp"
#define OV_HAVE_SQL_SHUTDOWN 1
#endif

namespace ov {

namespace {

// Closing the window lets the statements already queued finish (within the
// service's bound) before the process ends, so no save is cut short.
void finish_queued_sql(const ShellBuilder& builder) {
#ifdef OV_HAVE_SQL_SHUTDOWN
    for (const auto& service : builder.services.order())
        if (auto* sql = dynamic_cast<SqlService*>(service.get()))
            sql->shutdown(SqlService::kDefaultShutdownBound);
#else
    (void)builder;  // Seam: the SQL service's shutdown() is called here once it exists.
#endif
}

}  // namespace

void run() {
    pthread_setname_np(pthread_self(), "main");
    StartupSeams seams;
    seams.run_app = [](ShellBuilder&& builder, AppContext&& context) {
        ShellBuilder kept;
        kept.services = builder.services;
        const int code = shell::run_application(std::move(builder), std::move(context));
        finish_queued_sql(kept);
        return code;
    };
    seams.register_services = [](ShellBuilder& b) {
        ServiceDeps deps{user_dirs(), std::make_shared<shell::GtkDialogProvider>(shell::main_window),
                         std::make_shared<shell::GioUriLauncher>()};
        register_services(b, deps);
    };
    std::exit(start_up(seams));
}

}  // namespace ov
