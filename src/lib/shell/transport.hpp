#pragma once
// The page's way to the bridge inside the web view: script messages with reply
// for JSON commands, POSTs to the app's own scheme for raw bytes. Main thread only.

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>

#include "bridge/bridge.hpp"
#include "bridge/wire.hpp"
#include "shell/gobject_ptr.hpp"

namespace ov::shell {

// Defines window.__ovIpc; runs before anything else in the page. `key` marks
// its messages as our own top-level document's.
std::string base_script(std::string_view key);

class Transport {
public:
    // `is_local_document` tells whether the document the view shows now is
    // one of our own origin; commands from any other document are refused.
    Transport(const Bridge& bridge, std::function<bool()> is_local_document);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Adds the scripts and the message handler to a view's content manager.
    void attach(WebKitUserContentManager* manager);

    // The page's file channel: commands sent as messages of the view's page,
    // whose answers may carry an open file for the page to read itself.
    void attach_view(WebKitWebView* view);

    // A request for a path under kIpcPath of the app's scheme.
    void handle_ipc(WebKitURISchemeRequest* request, const std::string& cmd);

private:
    // Parses a scheme request whose body is in and hands it to the bridge.
    void respond(WebKitURISchemeRequest* request, const std::string& cmd, const Headers& headers, Bytes body,
                 bool local);
    // A command as the page sends it, judged by its key and the document that shows.
    void dispatch_message(std::string_view text, std::function<void(Reply)> deliver) const;
    static gboolean on_page_message(WebKitWebView*, WebKitUserMessage* message, gpointer data);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data);

    const Bridge& bridge_;
    std::function<bool()> is_local_document_;
    std::string key_;
    GPtr<WebKitUserContentManager> manager_;
    gulong handler_id_ = 0;
};

}  // namespace ov::shell
