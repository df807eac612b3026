// The page's alert and confirm as the host's dialogs: alert returns at once
// and shows the message without holding up the page; confirm answers with a
// promise of the user's choice.

/** Replaces `win.alert` and `win.confirm`; they go through `win.__ovIpc`, looked up on each call. */
export function installDialogs(win) {
  const ipc = () => win.__ovIpc;
  win.alert = function (message) {
    const text =
      arguments.length === 0 ? "" : message instanceof Error ? message.name + ": " + message.message : String(message);
    ipc()
      .invoke("plugin:dialog|message", { message: text })
      .catch((error) => {
        console.error("alert failed:", error);
      });
  };
  win.confirm = function (message) {
    return ipc().invoke("plugin:dialog|confirm", { message: arguments.length === 0 ? "" : String(message) });
  };
}
