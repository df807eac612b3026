/*
 * Backs the dialog and URI services with GTK and GIO. Open and save build a heap Chooser that
 * holds the dialog, the page's filters, the GTK filters made from them and the `done` callback.
 * run_chooser hands the Chooser to the dialog's response handler, which reads the path, queues the
 * dialog's destruction for an idle turn, frees the Chooser and only then calls `done`. Confirm and
 * message boxes go through on_response instead, which keeps `done` alive for as long as the
 * handler stays connected.
 */
#include "shell/desktop.hpp"

#include <filesystem>
#include <memory>
#include <vector>

#include "services/dialog.hpp"
#include "shell/gobject_ptr.hpp"

namespace ov::shell {

namespace {

// Patterns match case-insensitively, so "*.PNG" files show under a "png" filter.
std::string any_case_glob(const std::string& extension) {
    std::string glob = "*.";
    for (char c : extension) {
        const char lo = g_ascii_tolower(c);
        const char up = g_ascii_toupper(c);
        // Letters become a bracket of both cases, so "mp4" gives "*.[mM][pP]4". Characters without
        // case are copied as they are, except the four pattern characters, which are put in
        // brackets instead of passed bare.
        if (lo == up) {
            if (c == '[' || c == ']' || c == '*' || c == '?') glob += '[';
            glob += c;
            if (c == '[' || c == ']' || c == '*' || c == '?') glob += ']';
        } else {
            glob += '[';
            glob += lo;
            glob += up;
            glob += ']';
        }
    }
    return glob;
}

// One running file chooser. `filters` and `gtk_filters` are parallel by index, which chosen_path
// relies on to map the selected GTK filter back to the page's filter.
struct Chooser {
    GtkWidget* dialog = nullptr;
    std::vector<FileFilter> filters;
    std::vector<GtkFileFilter*> gtk_filters;  // owned by the dialog
    bool save = false;
    std::function<void(std::optional<std::string>)> done;
};

void add_filters(Chooser& chooser) {
    for (const auto& f : chooser.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& ext : f.extensions) {
            // A bare "*" is not passed through any_case_glob, which would turn it into "*.[*]". As
            // a plain "*" it matches every name, dotless ones too.
            if (ext == "*") {
                gtk_file_filter_add_pattern(filter, "*");
            } else {
                gtk_file_filter_add_pattern(filter, any_case_glob(ext).c_str());
            }
        }
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser.dialog), filter);
        // Pushed in the order of `filters`, which keeps the two vectors aligned.
        chooser.gtk_filters.push_back(filter);
    }
}

std::optional<std::string> chosen_path(Chooser& chooser) {
    const GCharPtr raw(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser.dialog)));
    // No local filename gives nullopt, the same answer as a cancelled dialog.
    if (!raw) return std::nullopt;
    std::string path(raw.get());
    if (!chooser.save) return path;
    GtkFileFilter* selected = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser.dialog));
    // A save path goes to append_filter_extension with the page's filter at the same index as the
    // selected GTK filter. When no filter is selected or none matches, the path comes back
    // unchanged.
    for (std::size_t i = 0; i < chooser.gtk_filters.size(); ++i) {
        if (chooser.gtk_filters[i] != selected) continue;
        return append_filter_extension(path, chooser.filters[i]);
    }
    return path;
}

// GTK's own file chooser dialog, not GtkFileChooserNative: that one hides its
// dialog itself before it says how it was answered, inside the key press or
// click that answered it, and GTK then goes on delivering that event to
// windows that are gone (a typed path's completion popup, the dialog): a
// Gtk-CRITICAL on stderr. This one is hidden and destroyed once the event is over.
GtkWidget* new_chooser(GtkWindow* parent, const std::optional<std::string>& title,
                       GtkFileChooserAction action, const char* accept_label) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title ? title->c_str() : nullptr, parent, action, "_Cancel",
                                    GTK_RESPONSE_CANCEL, accept_label, GTK_RESPONSE_ACCEPT, nullptr);
    // Enter accepts.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    return dialog;
}

gboolean destroy_chooser(gpointer dialog) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
    // Drops the reference that g_idle_add's caller took, which kept the dialog object alive until
    // this idle turn.
    g_object_unref(dialog);
    return G_SOURCE_REMOVE;
}

void run_chooser(std::unique_ptr<Chooser> owned) {
    // The raw pointer becomes the signal's data; the response handler takes ownership back.
    Chooser* chooser = owned.release();
    g_signal_connect(chooser->dialog, "response",
                     G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                         std::unique_ptr<Chooser> chooser(static_cast<Chooser*>(data));
                         // Disconnecting first stops a second response from wrapping, and so
                         // deleting, the same Chooser again.
                         g_signal_handlers_disconnect_by_data(dialog, data);
                         std::optional<std::string> path;
                         if (response == GTK_RESPONSE_ACCEPT) path = chosen_path(*chooser);
                         // Destroyed on a later idle turn, once the event that answered the dialog
                         // is over, as new_chooser's comment explains.
                         g_idle_add(destroy_chooser, g_object_ref(dialog));
                         // `done` is moved out before the Chooser is freed and called last, so it
                         // runs with the chooser's state already released and may open another
                         // dialog.
                         auto done = std::move(chooser->done);
                         chooser.reset();
                         done(std::move(path));
                     }),
                     chooser);
    gtk_widget_show(chooser->dialog);
}

// Where a save dialog opens when the page names no folder of its own: the
// user's documents folder, else home; never the folder the program was
// started from, which GTK takes when it is told nothing.
std::string documents_folder() {
    // With an error code, a failing is_directory counts as false instead of throwing.
    std::error_code ec;
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (documents && std::filesystem::is_directory(documents, ec)) return documents;
    return g_get_home_dir();
}

GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::warning:
            return GTK_MESSAGE_WARNING;
        case MessageKind::error:
            return GTK_MESSAGE_ERROR;
        case MessageKind::info:
            break;
    }
    // `info`, and any value outside the enum, end up as the information type.
    return GTK_MESSAGE_INFO;
}

const char* icon_name(MessageKind kind) {
    switch (kind) {
        case MessageKind::warning:
            return "dialog-warning";
        case MessageKind::error:
            return "dialog-error";
        case MessageKind::info:
            break;
    }
    return "dialog-information";
}

GtkWidget* message_box(GtkWindow* parent, const MessageOptions& options, bool with_cancel) {
    GtkWidget* box =
        gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(options.kind),
                               GTK_BUTTONS_NONE, "%s", options.message.c_str());
    // GTK 3 message boxes no longer draw their kind's icon; put it beside the text.
    GtkWidget* row = gtk_widget_get_parent(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box)));
    // The icon is only added when the message area's parent is a box; otherwise the dialog shows
    // without one.
    if (GTK_IS_BOX(row)) {
        GtkWidget* image = gtk_image_new_from_icon_name(icon_name(options.kind), GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(image, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
        // Moving the icon to position 0 puts it before the text.
        gtk_box_reorder_child(GTK_BOX(row), image, 0);
    }
    gtk_window_set_title(GTK_WINDOW(box), options.title.c_str());
    if (with_cancel) {
        gtk_dialog_add_button(GTK_DIALOG(box),
                              options.cancel_label ? options.cancel_label->c_str() : "_Cancel",
                              GTK_RESPONSE_CANCEL);
    }
    gtk_dialog_add_button(GTK_DIALOG(box), options.ok_label ? options.ok_label->c_str() : "_OK",
                          GTK_RESPONSE_OK);
    // Enter answers OK.
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    return box;
}

template <typename F>
void on_response(GtkWidget* box, F&& done) {
    using Done = std::decay_t<F>;
    // `done` lives on the heap and is deleted by the closure's destroy notify when the handler
    // goes, which happens when the dialog is destroyed. The dialog is hidden before `done` runs
    // and destroyed after it.
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
            auto& done = *static_cast<Done*>(data);
            gtk_widget_hide(GTK_WIDGET(dialog));
            done(response);
            gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
        new Done(std::forward<F>(done)), [](gpointer data, GClosure*) { delete static_cast<Done*>(data); },
        G_CONNECT_DEFAULT);
}

}  // namespace

void GtkDialogProvider::open(const OpenDialogOptions& options,
                             std::function<void(std::optional<std::string>)> done) {
    auto chooser = std::make_unique<Chooser>();
    const GtkFileChooserAction action =
        options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    chooser->dialog = new_chooser(parent_(), options.title, action, "_Open");
    chooser->filters = options.filters;
    chooser->done = std::move(done);
    add_filters(*chooser);
    if (options.default_path) {
        std::error_code ec;
        // An existing folder is opened as it is. Any other path, or one that fails the check, is
        // preselected as a file name.
        if (std::filesystem::is_directory(*options.default_path, ec)) {
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser->dialog),
                                                options.default_path->c_str());
        } else {
            gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser->dialog), options.default_path->c_str());
        }
    }
    run_chooser(std::move(chooser));
}

void GtkDialogProvider::save(const SaveDialogOptions& options,
                             std::function<void(std::optional<std::string>)> done) {
    auto chooser = std::make_unique<Chooser>();
    chooser->dialog = new_chooser(parent_(), options.title, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
    chooser->filters = options.filters;
    chooser->save = true;
    chooser->done = std::move(done);
    // GTK asks before an existing file is overwritten.
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser->dialog), TRUE);
    add_filters(*chooser);
    // With no default path, the empty path is neither absolute nor has a filename, so the dialog
    // opens in documents_folder with no name. For example, "/home/u/report.pdf" with "/home/u"
    // present opens "/home/u" with the name "report.pdf". A relative "report.pdf" opens
    // documents_folder with that name.
    const std::filesystem::path suggested(options.default_path.value_or(""));
    std::error_code ec;
    // Only an absolute folder is the page's choice: a relative one would be the working folder's.
    const bool page_folder = suggested.is_absolute() && suggested.has_parent_path() &&
                             std::filesystem::is_directory(suggested.parent_path(), ec);
    const std::string folder = page_folder ? suggested.parent_path().string() : documents_folder();
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser->dialog), folder.c_str());
    if (suggested.has_filename()) {
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser->dialog), suggested.filename().c_str());
    }
    run_chooser(std::move(chooser));
}

void GtkDialogProvider::confirm(const MessageOptions& options, std::function<void(bool)> done) {
    GtkWidget* box = message_box(parent_(), options, true);
    // Only the confirm box is modal; message boxes are not.
    gtk_window_set_modal(GTK_WINDOW(box), TRUE);
    // Only OK gives true; Cancel, Escape and closing the box give other responses and so false.
    on_response(box, [done = std::move(done)](gint response) { done(response == GTK_RESPONSE_OK); });
    gtk_widget_show_all(box);
}

void GtkDialogProvider::message(const MessageOptions& options, std::function<void()> done) {
    GtkWidget* box = message_box(parent_(), options, false);
    on_response(box, [done = std::move(done)](gint) {
        // `done` may be empty, so it is only called when it is set.
        if (done) done();
    });
    gtk_widget_show_all(box);
}

std::optional<std::string> GioUriLauncher::launch(const std::string& uri) {
    GError* raw = nullptr;
    // Success answers nullopt. A failure answers GLib's error message, or text naming the URI when
    // no GError came back.
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) return std::nullopt;
    GErrorPtr error(raw);
    return std::string(error ? error->message : "failed to open " + uri);
}

}  // namespace ov::shell
