#include "run.hpp"

#include <pthread.h>

#include <cstdlib>
#include <memory>

#include "services/registration.hpp"
#include "shell/app.hpp"
#include "shell/desktop.hpp"
#include "startup.hpp"

namespace ov {

void run() {
    pthread_setname_np(pthread_self(), "main");
    StartupSeams seams;
    seams.run_app = shell::run_application;
    seams.register_services = [](ShellBuilder& b) {
        ServiceDeps deps{user_dirs(), std::make_shared<shell::GtkDialogProvider>(shell::main_window),
                         std::make_shared<shell::GioUriLauncher>()};
        register_services(b, deps);
    };
    std::exit(start_up(seams));
}

}  // namespace ov
