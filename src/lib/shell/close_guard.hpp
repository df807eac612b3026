#pragma once
// Closing the window while the page holds changes it could not store asks
// the user first. Main thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/gobject_ptr.hpp"

namespace ov::shell {

class CloseGuard {
public:
    // Watches `window`'s close requests; `view` is the page asked, `title` the dialog's.
    CloseGuard(GtkWidget* window, WebKitWebView* view, std::string title);
    ~CloseGuard();
    CloseGuard(const CloseGuard&) = delete;
    CloseGuard& operator=(const CloseGuard&) = delete;

private:
    static gboolean on_delete(GtkWidget* window, GdkEvent* event, gpointer self);
    static void on_destroyed(GtkWidget* window, gpointer self);
    static void on_answer(GObject* view, GAsyncResult* result, gpointer self);
    static gboolean on_no_answer(gpointer self);
    static void on_response(GtkDialog* dialog, gint response, gpointer self);

    bool hold_back();
    void answered(bool unstored);
    void stop_asking();
    void close();

    GtkWidget* window_;
    WebKitWebView* view_;
    std::string title_;
    gulong delete_handler_ = 0;
    gulong destroy_handler_ = 0;
    GPtr<GCancellable> asking_;  // set while the page is being asked
    guint timeout_ = 0;
    GtkWidget* dialog_ = nullptr;
    bool closing_ = false;
};

}  // namespace ov::shell
