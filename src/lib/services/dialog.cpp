/*
 * Implements the dialog service's four commands: open, save, confirm and message. Each command
 * reads its arguments through Args and refuses on the first argument error. Only then does it
 * report a missing provider, ask the DialogProvider, and reply from the provider's callback. Open
 * and save grant the picked path to the FileScope before replying, and a cancelled picker replies
 * null. append_filter_extension adds a filter's first extension to a chosen name that has none.
 */
#include "services/dialog.hpp"

#include "config.hpp"
#include "embedded.hpp"
#include "services/args.hpp"

namespace ov {

namespace {

std::vector<FileFilter> read_filters(Args& args, const Json* options) {
    std::vector<FileFilter> out;
    if (!options) return out;
    const auto it = options->find("filters");
    // A null filters value means no filters.
    if (it == options->end() || it->is_null()) return out;
    if (!it->is_array()) {
        args.fail("options", "invalid type: filters must be a list");
        return out;
    }
    for (const auto& f : *it) {
        // find is called only on objects; anything else yields end(), which makes the check below
        // fail.
        const auto name = f.is_object() ? f.find("name") : f.end();
        const auto extensions = f.is_object() ? f.find("extensions") : f.end();
        if (!f.is_object() || name == f.end() || !name->is_string() || extensions == f.end() ||
            !extensions->is_array()) {
            args.fail("options", "a filter needs a `name` and a list of `extensions`");
            // Reading stops at the first bad filter. The error is already recorded, so the partial
            // list is never used.
            return out;
        }
        FileFilter filter{name->get<std::string>(), {}};
        for (const auto& e : *extensions) {
            if (!e.is_string()) {
                args.fail("options", "filter extensions must be strings");
                return out;
            }
            filter.extensions.push_back(e.get<std::string>());
        }
        out.push_back(std::move(filter));
    }
    return out;
}

std::optional<std::string> read_option_string(Args& args, const Json* options, std::string_view key) {
    if (!options) return std::nullopt;
    const auto it = options->find(key);
    if (it == options->end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) {
        args.fail("options", "invalid type: `" + std::string(key) + "` must be a string");
        return std::nullopt;
    }
    return it->get<std::string>();
}

MessageKind read_kind(Args& args) {
    const auto kind = args.optional_string("kind");
    // An absent kind means info.
    if (!kind || *kind == "info") return MessageKind::info;
    if (*kind == "warning") return MessageKind::warning;
    if (*kind == "error") return MessageKind::error;
    // The unknown kind is recorded and info is returned so that reading can continue; refused
    // answers with the error afterwards.
    args.fail("kind", "unknown variant `" + *kind + "`, expected one of `info`, `warning`, `error`");
    return MessageKind::info;
}

// What the open and save pickers share: a title, filters and a suggested path.
template <typename Options>
Options read_picker(Args& args, const Json* options) {
    Options o;
    o.title = read_option_string(args, options, "title");
    o.filters = read_filters(args, options);
    o.default_path = read_option_string(args, options, "defaultPath");
    return o;
}

MessageOptions read_message(Args& args) {
    MessageOptions m;
    m.message = args.string("message");
    // The title defaults to the product name when none is given.
    m.title = args.optional_string("title").value_or(std::string(kProductName));
    m.kind = read_kind(args);
    m.ok_label = args.optional_string("okButtonLabel");
    m.cancel_label = args.optional_string("cancelButtonLabel");
    return m;
}

}  // namespace

std::string append_filter_extension(const std::string& path, const FileFilter& filter) {
    if (filter.extensions.empty()) return path;
    // Only the first extension is used: a filter of png and jpg turns "photo" into "photo.png".
    const std::string& ext = filter.extensions.front();
    // "All files" style filters have nothing to append.
    if (ext.empty() || ext.find_first_of("*?/.") != std::string::npos) return path;
    const auto slash = path.rfind('/');
    // The name is the part after the last slash; "/tmp/" has an empty name and is returned
    // unchanged.
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty()) return path;
    const auto dot = name.rfind('.');
    // dot > 0 keeps a leading dot from counting, so ".profile" becomes ".profile.png". dot + 1 <
    // size keeps a trailing dot from counting.
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size()) return path;  // has its own
    // "photo." becomes "photo.png" without a second dot.
    if (name.back() == '.' && name.size() > 1) return path + ext;
    return path + "." + ext;
}

DialogService::DialogService(std::shared_ptr<DialogProvider> provider, std::shared_ptr<FileScope> scope)
    : provider_(std::move(provider)), scope_(std::move(scope)) {
    // The provider, or the answer that there is none; after the arguments, whose errors come first.
    const auto shown = [this](const Respond& respond) -> DialogProvider* {
        // The error is sent here, and the null return tells the caller to stop.
        if (!provider_) respond(Reply::error("no dialogs can be shown here"));
        return provider_.get();
    };
    // confirm and message read the same arguments.
    const auto box =
        [shown](std::string_view command,
                const std::function<void(DialogProvider&, const MessageOptions&, Respond)>& show) -> Command {
        return [shown, command, show](const Request& req, Respond respond) {
            Args args(command, req.args);
            MessageOptions m = read_message(args);
            // Argument errors are answered before the absence of a provider.
            if (args.refused(respond)) return;
            if (auto* provider = shown(respond)) show(*provider, m, std::move(respond));
        };
    };
    commands_ = {
        {"open",
         [this, shown](const Request& req, Respond respond) {
             Args args("open", req.args);
             const Json* options = args.object("options");
             auto o = read_picker<OpenDialogOptions>(args, options);
             // Both flags come from the same options object, and their errors are reported under
             // "options".
             o.multiple = args.flag(options, "multiple", "options");
             o.directory = args.flag(options, "directory", "options");
             if (args.refused(respond)) return;
             auto* provider = shown(respond);
             if (!provider) return;
             // The callback captures its own copy of the scope pointer and the two flags, because
             // it may run later from the main loop.
             provider->open(o, [scope = scope_, multiple = o.multiple, directory = o.directory,
                                respond = std::move(respond)](std::optional<std::string> picked) {
                 if (!picked) {
                     respond(Reply::value(nullptr));
                     return;
                 }
                 // Before the reply, so the page's next command may use the path.
                 scope->allow_picked(*picked, directory);
                 // The provider gives one path; when multiple was asked for, it is wrapped in a
                 // one-element list so the page always gets a list.
                 respond(Reply::value(multiple ? Json::array({*picked}) : Json(*picked)));
             });
         }},
        {"save",
         [this, shown](const Request& req, Respond respond) {
             Args args("save", req.args);
             const auto o = read_picker<SaveDialogOptions>(args, args.object("options"));
             if (args.refused(respond)) return;
             auto* provider = shown(respond);
             if (!provider) return;
             provider->save(
                 o, [scope = scope_, respond = std::move(respond)](std::optional<std::string> chosen) {
                     if (!chosen) {
                         respond(Reply::value(nullptr));
                         return;
                     }
                     // A saved path is granted with the default for the directory argument.
                     scope->allow_picked(*chosen);
                     respond(Reply::value(*chosen));
                 });
         }},
        {"confirm", box("confirm",
                        [](DialogProvider& provider, const MessageOptions& m, Respond respond) {
                            // Replies with a boolean; false covers both cancelling and closing the
                            // box.
                            provider.confirm(
                                m, [respond = std::move(respond)](bool ok) { respond(Reply::value(ok)); });
                        })},
        {"message", box("message",
                        [](DialogProvider& provider, const MessageOptions& m, Respond respond) {
                            // Replies null once the message box closes.
                            provider.message(
                                m, [respond = std::move(respond)] { respond(Reply::value(nullptr)); });
                        })},
    };
}

std::string DialogService::init_script() const {
    return std::string(page_script(PageScript::dialogs));
}

void register_dialog_service(ServiceRegistry& registry, std::shared_ptr<DialogProvider> provider,
                             std::shared_ptr<FileScope> scope) {
    // Goes through ServiceRegistry::add, so it replaces any earlier service with the same name.
    registry.add(std::make_shared<DialogService>(std::move(provider), std::move(scope)));
}

}  // namespace ov
