#include "services/opener.hpp"

#include <algorithm>
#include <regex>

#include "services/args.hpp"

namespace ov {

namespace {

constexpr std::string_view kInitScript = R"js(
  var listen = function () {
    document.body.addEventListener("click", function (event) {
      var start = event.target;
      if (start && start.nodeType !== 1) start = start.parentElement;
      var link = start && start.closest ? start.closest("a") : null;
      if (!link) return;
      var href = typeof link.href === "string" ? link.href : link.getAttribute("href") || "";
      var web = /^(https?:\/\/|mailto:|tel:)/.test(href);
      if (!href || !web || link.target !== "_blank") return;
      event.preventDefault();
      window.__ovIpc.invoke("plugin:shell|open", { path: href }).catch(function (error) {
        console.error("opening a link failed:", error);
      });
    });
  };
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", listen);
  } else {
    listen();
  }
)js";

}  // namespace

bool may_open(const std::string& address) {
    static const std::regex pattern{std::string(kOpenPattern), std::regex::ECMAScript};
    // A line break or other control character could smuggle a second
    // address or argument past the pattern, which only looks at the start.
    const bool has_control =
        std::any_of(address.begin(), address.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; });
    return !has_control && std::regex_search(address, pattern);
}

std::string OpenerService::init_script() const {
    return std::string(kInitScript);
}

void OpenerService::handle(std::string_view command, Request req, Respond respond) {
    if (command != "open") {
        respond(Reply::error(not_found(req.cmd)));
        return;
    }
    Args args(command, req.args);
    const auto path = args.string("path");
    if (args.error()) {
        respond(Reply::error(*args.error()));
        return;
    }
    if (!may_open(path)) {
        respond(Reply::error("the address " + path + " is not allowed to be opened: it does not match " +
                             std::string(kOpenPattern)));
        return;
    }
    if (!launcher_) {
        respond(Reply::error("no links can be opened here"));
        return;
    }
    if (auto failure = launcher_->launch(path)) {
        respond(Reply::error(std::move(*failure)));
        return;
    }
    respond(Reply::value(nullptr));
}

void register_opener_service(ServiceRegistry& registry, std::shared_ptr<UriLauncher> launcher) {
    registry.add(std::make_shared<OpenerService>(std::move(launcher)));
}

}  // namespace ov
