#include "shell/app.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdexcept>
#include <string>

#include "shell/gobject_ptr.hpp"

namespace ov::shell {

namespace {

struct Shell {
    AppContext context;
    Bridge bridge;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
};

void serve_embedded(WebKitURISchemeRequest* request, gpointer user_data) {
    auto* shell = static_cast<Shell*>(user_data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto found = resolve_embedded(shell->context.assets, path ? path : "/");
    if (!found) {
        GErrorPtr err(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
        webkit_uri_scheme_request_finish_error(request, err.get());
        return;
    }
    auto* body = new std::vector<std::uint8_t>(std::move(found->body));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
        body));
    GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_content_type(response.get(), found->mime.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

GdkPixbuf* window_icon() {
    return gdk_pixbuf_new_from_data(kWindowIconRgba, GDK_COLORSPACE_RGB, TRUE, 8, kIconWidth, kIconHeight,
                                    kIconWidth * 4, nullptr, nullptr);
}

}  // namespace

int run_application(ShellBuilder&& builder, AppContext&& context) {
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("failed to initialise GTK (no display?)");

    Shell shell{std::move(context), Bridge(nullptr, {}, {}), nullptr, nullptr};
    shell.bridge = Bridge(shell.context.capability, builder.services.order(), std::move(builder.invoke));

    const Dirs dirs = user_dirs();
    GPtr<WebKitWebsiteDataManager> data(
        webkit_website_data_manager_new("base-data-directory", dirs.web_data.c_str(), "base-cache-directory",
                                        (dirs.web_data + "/cache").c_str(), nullptr));
    GPtr<WebKitWebContext> web_context(webkit_web_context_new_with_website_data_manager(data.get()));

    const std::string scheme(kScheme);
    webkit_web_context_register_uri_scheme(web_context.get(), scheme.c_str(), serve_embedded, &shell,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(), nullptr));
    if (!view) throw std::runtime_error("failed to create the web view");
    shell.view = view;

    const WindowConfig& wc = shell.context.window;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    shell.window = window;
    gtk_window_set_title(GTK_WINDOW(window), wc.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(wc.width), static_cast<int>(wc.height));
    gtk_window_set_resizable(GTK_WINDOW(window), wc.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), wc.decorations);
    GPtr<GdkPixbuf> icon(window_icon());
    gtk_window_set_icon(GTK_WINDOW(window), icon.get());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (wc.maximized) gtk_window_maximize(GTK_WINDOW(window));

    const std::string url = std::string(kOrigin) + "/" + wc.url;
    webkit_web_view_load_uri(view, url.c_str());
    gtk_widget_show_all(window);
    if (wc.focus) gtk_widget_grab_focus(GTK_WIDGET(view));

    gtk_main();
    for (auto& hook : builder.shutdown_hooks) hook();
    return 0;
}

}  // namespace ov::shell
