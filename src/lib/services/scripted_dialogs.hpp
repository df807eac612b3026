#pragma once
// Dialogs a test answers ahead of time: the WebDriver tests of the test build
// and the page's tests over the harness queue answers, and each open, save or
// confirm dialog takes the next one. With none queued the dialog behind it is
// shown (the desktop's own in the test build), or, with none behind it, the
// user is taken to have cancelled. Message boxes are never scripted; each one
// is kept so a test can read what the page said.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.hpp"
#include "services/desktop.hpp"

namespace ov {

class ScriptedDialogProvider final : public DialogProvider {
public:
    explicit ScriptedDialogProvider(std::shared_ptr<DialogProvider> real = nullptr)
        : real_(std::move(real)) {}

    // Appends `answers` (each an absolute path, null for cancelling, or a
    // boolean for a confirmation). Returns the problem, queueing nothing, when
    // one of them is none of these.
    std::optional<std::string> push(const Json& answers);
    std::size_t pending() const;
    // The message boxes shown so far, oldest first.
    std::vector<MessageOptions> messages() const;

    void open(const OpenDialogOptions& options,
              std::function<void(std::optional<std::string>)> done) override;
    void save(const SaveDialogOptions& options,
              std::function<void(std::optional<std::string>)> done) override;
    void confirm(const MessageOptions& options, std::function<void(bool)> done) override;
    void message(const MessageOptions& options, std::function<void()> done) override;

private:
    std::optional<Json> next();
    // A queued answer for a file dialog, or nothing when the real one must show.
    std::optional<std::optional<std::string>> next_path(std::string_view dialog);

    std::shared_ptr<DialogProvider> real_;
    mutable std::mutex mutex_;
    std::deque<Json> answers_;
    std::vector<MessageOptions> messages_;
};

}  // namespace ov
