#include "shell/close_guard.hpp"

#include <utility>

namespace ov::shell {

namespace {

// The page's answer: whether a change of the open project is not stored. It
// waits a little for saves still running, so a key typed just before closing
// counts only if its save fails.
constexpr const char* kQuestion = R"js(
  const ask = window.__ovUnstoredChanges;
  return typeof ask === "function" ? (await ask()) === true : false;
)js";

// A page that does not answer in this time is busy or stuck: the window then
// closes as it would without the question, rather than never.
constexpr guint kAnswerMs = 5000;

}  // namespace

CloseGuard::CloseGuard(GtkWidget* window, WebKitWebView* view, std::string title)
    : window_(window), view_(view), title_(std::move(title)) {
    delete_handler_ = g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    destroy_handler_ = g_signal_connect(window_, "destroy", G_CALLBACK(on_destroyed), this);
}

CloseGuard::~CloseGuard() {
    stop_asking();
    if (!window_) return;  // gone, and its dialog and handlers with it
    if (dialog_) gtk_widget_destroy(dialog_);
    g_signal_handler_disconnect(window_, delete_handler_);
    g_signal_handler_disconnect(window_, destroy_handler_);
}

void CloseGuard::on_destroyed(GtkWidget*, gpointer self) {
    auto* guard = static_cast<CloseGuard*>(self);
    guard->stop_asking();
    guard->window_ = nullptr;
    guard->dialog_ = nullptr;
}

gboolean CloseGuard::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    return static_cast<CloseGuard*>(self)->hold_back() ? TRUE : FALSE;
}

// True keeps the window open for now: the page is asked, or the user is.
bool CloseGuard::hold_back() {
    if (closing_) return false;
    if (dialog_) {
        gtk_window_present(GTK_WINDOW(dialog_));
        return true;
    }
    if (asking_) return true;
    if (!webkit_web_view_get_is_web_process_responsive(view_)) return false;
    asking_.reset(g_cancellable_new());
    webkit_web_view_call_async_javascript_function(view_, kQuestion, -1, nullptr, nullptr, nullptr,
                                                   asking_.get(), on_answer, this);
    timeout_ = g_timeout_add(kAnswerMs, on_no_answer, this);
    return true;
}

void CloseGuard::on_answer(GObject* view, GAsyncResult* result, gpointer self) {
    GError* raw = nullptr;
    GPtr<JSCValue> value(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
    GErrorPtr error(raw);
    // A cancelled question was given up (or its guard is gone): nothing to do.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* guard = static_cast<CloseGuard*>(self);
    guard->stop_asking();
    // A page that cannot answer (another document, a script error) holds nothing of ours.
    guard->answered(!error && value && jsc_value_is_boolean(value.get()) &&
                    jsc_value_to_boolean(value.get()));
}

gboolean CloseGuard::on_no_answer(gpointer self) {
    auto* guard = static_cast<CloseGuard*>(self);
    guard->timeout_ = 0;
    guard->stop_asking();
    guard->close();
    return G_SOURCE_REMOVE;
}

void CloseGuard::stop_asking() {
    if (timeout_) g_source_remove(std::exchange(timeout_, 0));
    if (asking_) g_cancellable_cancel(asking_.get());
    asking_.reset();
}

void CloseGuard::answered(bool unstored) {
    if (!window_) return;
    if (!unstored) {
        close();
        return;
    }
    dialog_ = gtk_message_dialog_new(
        GTK_WINDOW(window_), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "Your changes are not saved.");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog_),
        "The project could not store your latest changes. If you close the "
        "window now, they are lost.");
    gtk_window_set_title(GTK_WINDOW(dialog_), title_.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog_), "_Keep the Window Open", GTK_RESPONSE_CANCEL);
    GtkWidget* lose =
        gtk_dialog_add_button(GTK_DIALOG(dialog_), "_Close and Lose Changes", GTK_RESPONSE_ACCEPT);
    gtk_style_context_add_class(gtk_widget_get_style_context(lose), "destructive-action");
    // Enter, Escape and the dialog's own close button all keep the window.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CANCEL);
    g_signal_connect(dialog_, "response", G_CALLBACK(on_response), this);
    gtk_widget_show_all(dialog_);
}

void CloseGuard::on_response(GtkDialog* dialog, gint response, gpointer self) {
    auto* guard = static_cast<CloseGuard*>(self);
    guard->dialog_ = nullptr;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (response == GTK_RESPONSE_ACCEPT) guard->close();
}

void CloseGuard::close() {
    closing_ = true;
    if (window_) gtk_widget_destroy(window_);
}

}  // namespace ov::shell
