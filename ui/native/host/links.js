// Links the page opens in a new window (target="_blank") to web, mail and
// telephone addresses go to the desktop's own handler instead of the web view.

const OUTSIDE = /^(https?:\/\/|mailto:|tel:)/;

/** Listens for clicks on `win`'s document once its body is there. */
export function installLinks(win) {
  const { document } = win;
  const listen = () => {
    document.body.addEventListener("click", (event) => {
      let start = event.target;
      if (start && start.nodeType !== 1) start = start.parentElement;
      const link = start && start.closest ? start.closest("a") : null;
      if (!link) return;
      const href = typeof link.href === "string" ? link.href : link.getAttribute("href") || "";
      if (!href || !OUTSIDE.test(href) || link.target !== "_blank") return;
      event.preventDefault();
      win.__ovIpc.invoke("plugin:shell|open", { path: href }).catch((error) => {
        console.error("opening a link failed:", error);
      });
    });
  };
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", listen);
  } else {
    listen();
  }
}
