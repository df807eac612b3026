/*
 * Wraps a command name and its JSON arguments. An accessor given a missing or ill-typed key
 * returns an empty value or nothing and records the error through fail. A handler calls every
 * accessor it needs and then calls refused, which sends the stored error as the reply. Only a view
 * of the command name and a reference to the arguments are kept, so both must outlive the Args.
 */
#pragma once
// Reads a command's named arguments and keeps the first argument error, so a
// handler reads everything it needs and then checks once.

#include <optional>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"

namespace ov {

class Args {
public:
    Args(std::string_view command, const Json& args) : command_(command), args_(args) {}

    const Json* find(std::string_view key) const {
        // Arguments that are not an object, such as null, behave as though every key were absent.
        if (!args_.is_object()) return nullptr;
        const auto it = args_.find(key);
        // A null value counts as absent, so {"title": null} reads the same as leaving the title
        // out.
        if (it == args_.end() || it->is_null()) return nullptr;
        return &*it;
    }

    std::string string(std::string_view key) {
        const Json* v = find(key);
        if (!v) {
            // The empty string returned here is a placeholder; the recorded error makes refused
            // answer before it is used.
            fail(key, "command " + std::string(command_) + " missing required key " + std::string(key));
            return {};
        }
        if (!v->is_string()) {
            fail(key, "invalid type: " + std::string(v->type_name()) + ", expected a string");
            return {};
        }
        return v->get<std::string>();
    }

    std::optional<std::string> optional_string(std::string_view key) {
        const Json* v = find(key);
        if (!v) return std::nullopt;
        if (!v->is_string()) {
            fail(key, "invalid type: " + std::string(v->type_name()) + ", expected a string");
            return std::nullopt;
        }
        return v->get<std::string>();
    }

    // Reads a boolean from a nested object, such as options. A missing object or key gives false,
    // and errors are reported under `where` rather than under `key`.
    bool flag(const Json* object, std::string_view key, std::string_view where) {
        if (!object) return false;
        const auto it = object->find(key);
        if (it == object->end() || it->is_null()) return false;
        if (!it->is_boolean()) {
            fail(where, "invalid type: " + std::string(it->type_name()) + ", expected a boolean for " +
                            std::string(key));
            return false;
        }
        return it->get<bool>();
    }

    // Optional object and list arguments; anything else but null is an error.
    const Json* object(std::string_view key) { return optional_of(key, &Json::is_object, "an object"); }
    const Json* list(std::string_view key) { return optional_of(key, &Json::is_array, "a list"); }

    void fail(std::string_view key, const std::string& why) {
        // Later errors are ignored, so the reply names the first problem met in the order the
        // handler read its arguments.
        if (error_) return;
        error_ =
            "invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + why;
    }

    const std::optional<std::string>& error() const { return error_; }

    // Answers the first argument error, when there was one.
    bool refused(const Respond& respond) const {
        if (!error_) return false;
        respond(Reply::error(*error_));
        return true;
    }

private:
    const Json* optional_of(std::string_view key, bool (Json::*is)() const noexcept,
                            std::string_view expected) {
        const Json* v = find(key);
        // The member pointer chooses the type test: list("x") with {"x":3} records "invalid type:
        // number, expected a list".
        if (v && !(v->*is)()) {
            fail(key, "invalid type: " + std::string(v->type_name()) + ", expected " + std::string(expected));
            return nullptr;
        }
        return v;
    }

    std::string_view command_;
    // Held by reference, so the Json must outlive this object.
    const Json& args_;
    std::optional<std::string> error_;
};

}  // namespace ov
