#include "run.hpp"

#include <cstdlib>

#include "services/registration.hpp"
#include "shell/app.hpp"
#include "startup.hpp"

namespace ov {

void run() {
    StartupSeams seams;
    seams.run_app = shell::run_application;
    seams.register_services = [](ShellBuilder& b) { register_services(b, ServiceDeps{user_dirs()}); };
    std::exit(start_up(seams));
}

}  // namespace ov
