/*
 * Answers open, save and confirm dialogs from a first-in, first-out queue of test answers, handing
 * the dialog to the wrapped provider when the queue is empty, or cancelling when there is none.
 * Message boxes are never answered from the queue; each is recorded and then passed on. One mutex
 * guards both the queue and the record, and no callback runs while it is held.
 */
#include "services/scripted_dialogs.hpp"

#include <iostream>

namespace ov {

namespace {

// Null and booleans pass as they are. A string passes only if it starts with "/". Numbers, objects
// and arrays are refused, quoting their JSON text.
std::optional<std::string> answer_problem(const Json& answer) {
    if (answer.is_null() || answer.is_boolean()) return std::nullopt;
    if (!answer.is_string()) return "a scripted answer is a path, null or a boolean, not " + answer.dump();
    // A chooser never answers with a relative path; the file commands would
    // resolve one against whatever folder the process runs in.
    if (!answer.get<std::string>().starts_with('/'))
        return "a scripted path must be absolute: " + answer.get<std::string>();
    return std::nullopt;
}

}  // namespace

// Every answer is checked before any is queued, so ["/a", 3] queues nothing and returns the
// problem with 3.
std::optional<std::string> ScriptedDialogProvider::push(const Json& answers) {
    if (!answers.is_array()) return "the answers must be a list";
    for (const auto& a : answers) {
        if (auto problem = answer_problem(a)) return problem;
    }
    const std::lock_guard lock(mutex_);
    for (const auto& a : answers) answers_.push_back(a);
    return std::nullopt;
}

std::size_t ScriptedDialogProvider::pending() const {
    const std::lock_guard lock(mutex_);
    return answers_.size();
}

std::vector<MessageOptions> ScriptedDialogProvider::messages() const {
    const std::lock_guard lock(mutex_);
    return messages_;
}

std::optional<Json> ScriptedDialogProvider::next() {
    const std::lock_guard lock(mutex_);
    if (answers_.empty()) return std::nullopt;
    Json a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

// An empty outer value means the queue was empty and the real dialog must show. An empty inner
// value means cancel, which is the result for both null and a boolean; a boolean is also logged.
std::optional<std::optional<std::string>> ScriptedDialogProvider::next_path(std::string_view dialog) {
    auto answer = next();
    if (!answer) return std::nullopt;
    if (answer->is_string()) return std::optional<std::string>(answer->get<std::string>());
    // The script and the page disagree about which dialog comes next; cancel
    // rather than hang on a real dialog nobody is there to answer.
    if (answer->is_boolean()) {
        std::cerr << "scripted answer " << answer->dump() << " does not fit a " << dialog
                  << " dialog: cancelled\n";
    }
    return std::optional<std::string>();
}

void ScriptedDialogProvider::open(const OpenDialogOptions& options,
                                  std::function<void(std::optional<std::string>)> done) {
    if (auto answer = next_path("open")) {
        done(std::move(*answer));
    } else if (real_) {
        real_->open(options, std::move(done));
    } else {
        done(std::nullopt);
    }
}

void ScriptedDialogProvider::save(const SaveDialogOptions& options,
                                  std::function<void(std::optional<std::string>)> done) {
    if (auto answer = next_path("save")) {
        done(std::move(*answer));
    } else if (real_) {
        real_->save(options, std::move(done));
    } else {
        done(std::nullopt);
    }
}

void ScriptedDialogProvider::confirm(const MessageOptions& options, std::function<void(bool)> done) {
    if (auto answer = next()) {
        if (answer->is_string()) {
            std::cerr << "scripted answer " << answer->dump()
                      << " does not fit a confirm dialog: cancelled\n";
        }
        // Only a queued true confirms. A path or null counts as declining, so a mismatched script
        // never approves anything.
        done(answer->is_boolean() && answer->get<bool>());
    } else if (real_) {
        real_->confirm(options, std::move(done));
    } else {
        done(false);
    }
}

void ScriptedDialogProvider::message(const MessageOptions& options, std::function<void()> done) {
    {
        const std::lock_guard lock(mutex_);
        messages_.push_back(options);
    }
    if (real_) {
        real_->message(options, std::move(done));
    } else if (done) {
        done();
    }
}

}  // namespace ov
