#include "shell/app.hpp"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "bridge/wire.hpp"
#include "shell/close_guard.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/scheme_response.hpp"
#include "shell/transport.hpp"

#ifdef OV_AUTOMATION
#include "shell/automation/request_log.hpp"
#endif

namespace ov::shell {

namespace {

GtkWindow* g_window = nullptr;

struct Shell {
    AppContext context;
    Bridge bridge;
    std::unique_ptr<Transport> transport;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    // The address of the document the view shows: it changes only when a new
    // document commits, unlike the view's URI, which moves as soon as a load starts.
    std::string committed_uri;
};

void serve_embedded(Shell& shell, WebKitURISchemeRequest* request, std::string_view path) {
    auto found = resolve_embedded(shell.context.assets, path);
    if (!found) {
        GErrorPtr err(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
        webkit_uri_scheme_request_finish_error(request, err.get());
        return;
    }
    finish_scheme_request(request, SchemeResponse{200, std::move(found->mime), std::move(found->body), {}});
}

void serve(WebKitURISchemeRequest* request, gpointer user_data) {
    auto* shell = static_cast<Shell*>(user_data);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    const std::string_view path = raw_path ? raw_path : "/";
    if (auto cmd = ipc_command(path)) {
        shell->transport->handle_ipc(request, *cmd);
        return;
    }
    serve_embedded(*shell, request, path);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer user_data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    static_cast<Shell*>(user_data)->committed_uri = uri ? uri : "";
}

// The page's process can die under it (a crash inside the engine, or the
// system running out of memory). Without this the window would stay blank
// until the user restarts; every change is already stored, so showing the
// page afresh loses nothing. A page that dies again at once is left dead
// rather than restarted in a loop.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    static gint64 last_restart = 0;
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed";
    const gint64 now = g_get_monotonic_time();
    constexpr gint64 kRestartWindowUs = gint64{10} * G_USEC_PER_SEC;
    if (last_restart != 0 && now - last_restart < kRestartWindowUs) {
        g_printerr("ombrelvistan: the page's process %s again; not restarting it\n", why);
        return;
    }
    g_printerr("ombrelvistan: the page's process %s; showing the page again\n", why);
    last_restart = now;
    webkit_web_view_reload(view);
}

// A page that stops answering for seconds is what a user sees as a frozen
// window; said on the error stream so a log tells when it happened.
void on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer) {
    if (webkit_web_view_get_is_web_process_responsive(view)) {
        g_printerr("ombrelvistan: the page answers again\n");
    } else {
        g_printerr("ombrelvistan: the page has not answered for a while\n");
    }
}

// The page's file channel lives in a module loaded into the page's process,
// installed beside the executable. Without it the page moves file bytes over
// the bridge's slower road.
void on_initialize_web_extensions(WebKitWebContext* context, gpointer) {
    GCharPtr exe(g_file_read_link("/proc/self/exe", nullptr));
    if (!exe) return;
    GCharPtr folder(g_path_get_dirname(exe.get()));
    GCharPtr extensions(g_build_filename(folder.get(), "web-process-extensions", nullptr));
    webkit_web_context_set_web_extensions_directory(context, extensions.get());
}

GdkPixbuf* window_icon() {
    return gdk_pixbuf_new_from_data(kWindowIconRgba, GDK_COLORSPACE_RGB, TRUE, 8, kIconWidth, kIconHeight,
                                    kIconWidth * 4, nullptr, nullptr);
}

#ifdef OV_AUTOMATION
// Test builds only: WebKitWebDriver drives the one view the window already has.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer user_data) {
    auto* shell = static_cast<Shell*>(user_data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell->context.product_name.c_str());
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                         return static_cast<Shell*>(data)->view;
                     }),
                     shell);
}

// Test builds only: every address the view asks for, redirects included, so a
// test can tell whether anything left the machine.
void on_sent_request(WebKitWebResource*, WebKitURIRequest* request, WebKitURIResponse* redirected, gpointer) {
    if (!redirected) return;  // the first sending was logged when the load started
    const char* uri = webkit_uri_request_get_uri(request);
    request_log().add(uri ? uri : "");
}

void on_resource_load_started(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request,
                              gpointer) {
    const char* uri = webkit_uri_request_get_uri(request);
    request_log().add(uri ? uri : "");
    g_signal_connect(resource, "sent-request", G_CALLBACK(on_sent_request), nullptr);
}
#endif

// A feature of the engine's by its name; nothing where this engine has none so named.
void disable_feature(WebKitSettings* settings, std::string_view name) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (name == webkit_feature_get_identifier(feature)) {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(features);
}

}  // namespace

bool has_gpu() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

GtkWindow* main_window() {
    return g_window;
}

int run_application(ShellBuilder&& builder, AppContext&& context) {
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("failed to initialise GTK (no display?)");

    Shell shell{std::move(context), Bridge(nullptr, {}, {}), nullptr, nullptr, nullptr, {}};
    shell.bridge = Bridge(shell.context.capability, builder.services.order(), std::move(builder.invoke));
    shell.transport = std::make_unique<Transport>(
        shell.bridge, [&shell] { return is_local_origin(shell.committed_uri, kOrigin); });

    // Local storage and IndexedDB live here, so they outlast the process.
    const Dirs dirs = user_dirs();
    GPtr<WebKitWebsiteDataManager> data(
        webkit_website_data_manager_new("base-data-directory", dirs.web_data.c_str(), "base-cache-directory",
                                        (dirs.web_data + "/cache").c_str(), nullptr));
    GPtr<WebKitWebContext> web_context(webkit_web_context_new_with_website_data_manager(data.get()));
    // One page that never navigates: the browser model would keep every image
    // it has stopped showing (sheets of a preview, replaced card tiles) in its
    // memory cache, up to a share of the machine's memory; this one lets them go.
    webkit_web_context_set_cache_model(web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    g_signal_connect(web_context.get(), "initialize-web-extensions", G_CALLBACK(on_initialize_web_extensions),
                     nullptr);

    const std::string scheme(kScheme);
    webkit_web_context_register_uri_scheme(web_context.get(), scheme.c_str(), serve, &shell, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

#ifdef OV_AUTOMATION
    webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
    g_signal_connect(web_context.get(), "automation-started", G_CALLBACK(on_automation_started), &shell);
    constexpr gboolean kAutomated = TRUE;
#else
    constexpr gboolean kAutomated = FALSE;
#endif

    GPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    shell.transport->attach(content.get());

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(),
                                              "user-content-manager", content.get(),
                                              "is-controlled-by-automation", kAutomated, nullptr));
    if (!view) throw std::runtime_error("failed to create the web view");
    shell.view = view;
    shell.transport->attach_view(view);
    // Cards are drawn on canvases and read back at once to be encoded or sent
    // to a worker, which a GPU canvas makes dear. Without a GPU (a virtual
    // machine, a remote desktop) its GPU path runs on software GL, where
    // pictures handed back from workers crash the page's process now and then.
    webkit_settings_set_enable_2d_canvas_acceleration(webkit_web_view_get_settings(view), FALSE);
    // Without a GPU the compositor blends the page's layers on Mesa's software
    // GL, and a box that scrolls in a layer of its own (the card grids) made
    // each frame cost it 100-250 ms there, while the page waited to draw
    // again and the picture decoders waited for the cores: such boxes are
    // then scrolled and painted with the page.
    if (!has_gpu()) disable_feature(webkit_web_view_get_settings(view), "AsyncOverflowScrolling");
#ifdef OV_AUTOMATION
    // Test builds only: the page's console goes to the standard output as it
    // is written, so a test that loses the page still has what it said last.
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
#endif
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
    g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed), nullptr);
#ifdef OV_AUTOMATION
    g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load_started), nullptr);
#endif

    const WindowConfig& wc = shell.context.window;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    shell.window = window;
    g_window = GTK_WINDOW(window);
    gtk_window_set_title(GTK_WINDOW(window), wc.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(wc.width), static_cast<int>(wc.height));
    gtk_window_set_resizable(GTK_WINDOW(window), wc.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), wc.decorations);
    GPtr<GdkPixbuf> icon(window_icon());
    gtk_window_set_icon(GTK_WINDOW(window), icon.get());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                         g_window = nullptr;
                         gtk_main_quit();
                     }),
                     nullptr);
    // The user's close asks the page first; a close the page itself or the
    // driver asks for (the view's "close") does not.
    const CloseGuard close_guard(window, view, shell.context.product_name);
#ifdef OV_AUTOMATION
    // A WebDriver session closing its window ends the application like the user would.
    g_signal_connect(view, "close",
                     G_CALLBACK(+[](WebKitWebView*, gpointer w) { gtk_widget_destroy(GTK_WIDGET(w)); }),
                     window);
#endif
    if (wc.maximized) gtk_window_maximize(GTK_WINDOW(window));

    const std::string url = std::string(kOrigin) + "/" + wc.url;
    webkit_web_view_load_uri(view, url.c_str());
    gtk_widget_show_all(window);
    if (wc.focus) gtk_widget_grab_focus(GTK_WIDGET(view));

    gtk_main();
    builder.services.shut_down();
    return 0;
}

}  // namespace ov::shell
