// Loaded into the page's process: the page's file channel. The bridge's other
// roads move file bytes through the engine in small pieces, a few hundred MB/s
// at best; here the host opens the file after its usual checks and hands the
// descriptor over, and the page reads it straight into its own buffer or
// writes its parts straight from it.
//
// The page sees `__ovPageFiles` once, before any of its scripts run, and only
// in the top-level document of the app's own origin; its start-up script takes
// it away from the window. Commands go to the host as the same JSON the other
// roads carry, key included, so the host judges them the same way. Only
// descriptors the host handed over can be read or closed.
#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "wire_names.hpp"

namespace {

const std::string kMessage(ov::kPageMessage);
const std::string kOwnPrefix = std::string(ov::kOrigin) + "/";
const std::string kName(ov::kPageFilesName);

// Descriptors of the document that shows now; a new document starts with none.
std::set<int>& open_files() {
    static std::set<int> files;
    return files;
}

void close_all() {
    for (const int fd : open_files()) ::close(fd);
    open_files().clear();
}

struct Pending {
    JSCContext* context;
    JSCValue* callback;
};

void finish(Pending* pending, const char* text, int fd) {
    GPtrArray* args = g_ptr_array_new_with_free_func(g_object_unref);
    g_ptr_array_add(args, jsc_value_new_string(pending->context, text));
    g_ptr_array_add(args, jsc_value_new_number(pending->context, fd));
    JSCValue* result = jsc_value_function_callv(pending->callback, static_cast<guint>(args->len),
                                                reinterpret_cast<JSCValue**>(args->pdata));
    if (result) g_object_unref(result);
    g_ptr_array_unref(args);
    g_object_unref(pending->callback);
    g_object_unref(pending->context);
    delete pending;
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    GError* error = nullptr;
    WebKitUserMessage* reply =
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
    if (!reply) {
        const std::string text = std::string(R"({"ok":false,"error":")") + "the host did not answer" + "\"}";
        if (error) g_error_free(error);
        finish(pending, text.c_str(), -1);
        return;
    }
    GVariant* params = webkit_user_message_get_parameters(reply);
    const char* text = params && g_variant_is_of_type(params, G_VARIANT_TYPE_STRING)
                           ? g_variant_get_string(params, nullptr)
                           : R"({"ok":false,"error":"invalid reply from the host"})";
    int fd = -1;
    if (GUnixFDList* files = webkit_user_message_get_fd_list(reply);
        files && g_unix_fd_list_get_length(files) > 0) {
        fd = g_unix_fd_list_get(files, 0, nullptr);
        if (fd >= 0) open_files().insert(fd);
    }
    finish(pending, text, fd);
    g_object_unref(reply);
}

// send(text, callback): callback(replyText, descriptor or -1).
void send(const char* text, JSCValue* callback, gpointer page) {
    JSCContext* context = jsc_context_get_current();
    if (!text || !jsc_value_is_function(callback)) {
        jsc_context_throw(context, "send needs a message and a function");
        return;
    }
    auto* pending = new Pending{JSC_CONTEXT(g_object_ref(context)), JSC_VALUE(g_object_ref(callback))};
    webkit_web_page_send_message_to_view(
        WEBKIT_WEB_PAGE(page), webkit_user_message_new(kMessage.c_str(), g_variant_new_string(text)), nullptr,
        on_reply, pending);
}

// As the host words a system error, so the page can say it the same way.
std::string os_message(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

bool held(double fd) {
    return std::isfinite(fd) && open_files().count(static_cast<int>(fd)) > 0;
}

// read(fd, offset, bytes): fills the typed array from the file at `offset`;
// answers how many bytes it read (fewer only at the end of the file).
double read_into(double fd, double offset, JSCValue* target) {
    JSCContext* context = jsc_context_get_current();
    if (!held(fd) || !std::isfinite(offset) || offset < 0 || !jsc_value_is_typed_array(target)) {
        jsc_context_throw(context, "read needs an open file, an offset and a byte array");
        return 0;
    }
    auto* data = static_cast<guint8*>(jsc_value_typed_array_get_data(target, nullptr));
    const gsize size = jsc_value_typed_array_get_size(target);
    gsize filled = 0;
    while (filled < size) {
        const ssize_t n = ::pread(static_cast<int>(fd), data + filled, size - filled,
                                  static_cast<off_t>(offset) + static_cast<off_t>(filled));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            jsc_context_throw(context, os_message(errno).c_str());
            return 0;
        }
        filled += static_cast<gsize>(n);
    }
    return static_cast<double>(filled);
}

// write(fd, offset, bytes): writes the whole typed array at `offset`.
void write_from(double fd, double offset, JSCValue* source) {
    JSCContext* context = jsc_context_get_current();
    if (!held(fd) || !std::isfinite(offset) || offset < 0 || !jsc_value_is_typed_array(source)) {
        jsc_context_throw(context, "write needs an open file, an offset and a byte array");
        return;
    }
    const auto* data = static_cast<const guint8*>(jsc_value_typed_array_get_data(source, nullptr));
    const gsize size = jsc_value_typed_array_get_size(source);
    gsize done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(static_cast<int>(fd), data + done, size - done,
                                   static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            jsc_context_throw(context, os_message(errno).c_str());
            return;
        }
        done += static_cast<gsize>(n);
    }
}

void close_file(double fd) {
    if (!held(fd)) return;
    open_files().erase(static_cast<int>(fd));
    ::close(static_cast<int>(fd));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    close_all();
    const char* uri = webkit_frame_get_uri(frame);
    if (!uri || !g_str_has_prefix(uri, kOwnPrefix.c_str())) return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* files = jsc_value_new_object(context, nullptr, nullptr);
    JSCValue* send_fn = jsc_value_new_function(context, "send", G_CALLBACK(send), page, nullptr, G_TYPE_NONE,
                                               2, G_TYPE_STRING, JSC_TYPE_VALUE);
    JSCValue* read_fn =
        jsc_value_new_function(context, "read", G_CALLBACK(read_into), nullptr, nullptr, G_TYPE_DOUBLE, 3,
                               G_TYPE_DOUBLE, G_TYPE_DOUBLE, JSC_TYPE_VALUE);
    JSCValue* write_fn = jsc_value_new_function(context, "write", G_CALLBACK(write_from), nullptr, nullptr,
                                                G_TYPE_NONE, 3, G_TYPE_DOUBLE, G_TYPE_DOUBLE, JSC_TYPE_VALUE);
    JSCValue* close_fn = jsc_value_new_function(context, "close", G_CALLBACK(close_file), nullptr, nullptr,
                                                G_TYPE_NONE, 1, G_TYPE_DOUBLE);
    jsc_value_object_set_property(files, "send", send_fn);
    jsc_value_object_set_property(files, "read", read_fn);
    jsc_value_object_set_property(files, "write", write_fn);
    jsc_value_object_set_property(files, "close", close_fn);
    JSCValue* global = jsc_context_get_global_object(context);
    jsc_value_object_define_property_data(global, kName.c_str(), JSC_VALUE_PROPERTY_CONFIGURABLE, files);
    for (JSCValue* value : {global, close_fn, write_fn, read_fn, send_fn, files}) g_object_unref(value);
    g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
}
