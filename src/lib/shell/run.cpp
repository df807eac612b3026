#include "shell/run.hpp"

#include <pthread.h>

#include <cstdlib>
#include <memory>

#include "services/registration.hpp"
#include "shell/app.hpp"
#include "shell/desktop.hpp"
#include "startup.hpp"

#ifdef OV_AUTOMATION
#include "bridge/capability.hpp"
#include "shell/automation/automation_service.hpp"
#endif

namespace ov {

void run() {
    pthread_setname_np(pthread_self(), "main");
    // The web process inherits this environment (set before any other thread
    // exists). Its picture decode and encode workers each get a malloc arena
    // of their own, and the freed picture-sized blocks stay in them: two
    // arenas bound what idle workers keep. A value the user chose stays.
    setenv("MALLOC_ARENA_MAX", "2", 0);
    // Without a GPU (a DRM render node), Mesa draws WebKit's GPU painting on
    // its software rasteriser, whose painting thread takes the page's process
    // down now and then on a busy machine (a virtual machine, a remote
    // desktop, a test server); painting on the CPU is then both safer and no
    // slower. Read by the web process when it starts; a value the user chose
    // stays.
    if (!shell::has_gpu()) setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
    StartupSeams seams;
    seams.run_app = shell::run_application;
    seams.register_services = [](ShellBuilder& b) {
        ServiceDeps deps{user_dirs(), std::make_shared<shell::GtkDialogProvider>(shell::main_window),
                         std::make_shared<shell::GioUriLauncher>()};
#ifdef OV_AUTOMATION
        shell::register_automation_services(b.services, std::move(deps));
#else
        register_services(b.services, deps);
#endif
    };
#ifdef OV_AUTOMATION
    // Only the test build lets its page script the dialogs.
    seams.build_context = [] {
        AppContext context = build_app_context();
        context.capability = std::make_shared<const Capability>(shell::automation_capability());
        return context;
    };
#endif
    std::exit(start_up(seams));
}

}  // namespace ov
