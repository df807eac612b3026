#pragma once
// What the dialog and opener services need from the desktop. The shell
// implements these with GTK and GIO; the harness and tests script them.
// Every call is made on the thread that dispatches commands (the main thread
// in the application) and must not block: answers come through the callback,
// possibly later from the main loop.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ov {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without dots
};

struct OpenDialogOptions {
    std::optional<std::string> title;
    std::vector<FileFilter> filters;
    std::optional<std::string> default_path;
    bool multiple = false;
    bool directory = false;
};

struct SaveDialogOptions {
    std::optional<std::string> title;
    std::vector<FileFilter> filters;
    std::optional<std::string> default_path;  // suggested file name (or path)
};

enum class MessageKind { info, warning, error };

struct MessageOptions {
    std::string message;
    std::string title;  // already defaulted to the product name
    MessageKind kind = MessageKind::info;
    std::optional<std::string> ok_label;
    std::optional<std::string> cancel_label;  // confirm only
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // The absolute path picked, or nothing when the user cancelled.
    virtual void open(const OpenDialogOptions& options,
                      std::function<void(std::optional<std::string>)> done) = 0;
    virtual void save(const SaveDialogOptions& options,
                      std::function<void(std::optional<std::string>)> done) = 0;
    // True when the user chose OK.
    virtual void confirm(const MessageOptions& options, std::function<void(bool)> done) = 0;
    // Shown without waiting for it to close; `done` runs when it closes.
    virtual void message(const MessageOptions& options, std::function<void()> done) = 0;
};

class UriLauncher {
public:
    virtual ~UriLauncher() = default;
    // Hands an already-checked address to the desktop's default handler.
    // Returns the desktop's error text on failure.
    virtual std::optional<std::string> launch(const std::string& uri) = 0;
};

}  // namespace ov
