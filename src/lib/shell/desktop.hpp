#pragma once
// The desktop behind the dialog and opener services: GTK dialogs and GIO's
// default handlers. Main thread only.

#include <gtk/gtk.h>

#include <functional>

#include "services/desktop.hpp"

namespace ov::shell {

class GtkDialogProvider final : public DialogProvider {
public:
    // `parent` gives the window the dialogs belong to (none before it exists).
    explicit GtkDialogProvider(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

    void open(const OpenDialogOptions& options,
              std::function<void(std::optional<std::string>)> done) override;
    void save(const SaveDialogOptions& options,
              std::function<void(std::optional<std::string>)> done) override;
    void confirm(const MessageOptions& options, std::function<void(bool)> done) override;
    void message(const MessageOptions& options, std::function<void()> done) override;

private:
    std::function<GtkWindow*()> parent_;
};

class GioUriLauncher final : public UriLauncher {
public:
    std::optional<std::string> launch(const std::string& uri) override;
};

}  // namespace ov::shell
