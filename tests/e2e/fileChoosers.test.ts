// The desktop's own dialogs in the real window, answered from the keyboard
// as a person answers them: where a save dialog opens when the page names no
// folder of its own, and that no way through a dialog leaves a complaint of
// GTK's on the application's standard error.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { dialogWindows, makeHome, startApp, waitFor, type AppSession, type Home, type Outcome } from "./support/app";
import { pressUntilClosed, xdotool } from "./support/keys";

// How GLib prints a warning or a critical of GTK, GDK or GLib itself:
// "(ombrelvistan:123): Gtk-CRITICAL **: 12:00:00.000: gtk_widget_event: assertion ...".
const COMPLAINT = /\b(Gtk|Gdk|GLib|GLib-GObject|GLib-GIO)-(WARNING|CRITICAL)\b/;
const complaints = (printed: string) => printed.split("\n").filter((line) => COMPLAINT.test(line));

const sessions: AppSession[] = [];
afterAll(async () => {
  await Promise.all(sessions.map((s) => s.stop()));
});

// A home whose folders file (as xdg-user-dirs writes it) names `documents`, made or not.
function homeWithDocuments(documents: string | undefined, made: boolean): Home {
  const home = makeHome();
  if (documents !== undefined) {
    writeFileSync(join(home.configHome, "user-dirs.dirs"), `XDG_DOCUMENTS_DIR="$HOME/${documents}"\n`);
    if (made) mkdirSync(join(home.root, documents));
  }
  return home;
}

async function start(home: Home): Promise<AppSession> {
  const app = await startApp({ home });
  sessions.push(app);
  return app;
}

// Sends the command and, while its dialog is open, presses `keys` in it until it closes.
async function answer(app: AppSession, cmd: string, args: Record<string, unknown>, keys: string[]): Promise<Outcome> {
  const main = app.windowId();
  const reply = app.invoke(cmd, args);
  const dialog = await waitFor(() => dialogWindows(app.pid, main)[0], 30_000).catch(() => {
    throw new Error(`${cmd} showed no dialog`);
  });
  xdotool("windowactivate", "--sync", dialog);
  for (const key of keys.slice(0, -1)) xdotool("key", "--clearmodifiers", key);
  await pressUntilClosed(dialog, () => dialogWindows(app.pid, main).includes(dialog), keys.at(-1));
  return reply;
}

const save = (app: AppSession, defaultPath: string) =>
  answer(app, "plugin:dialog|save", { options: { defaultPath, filters: [{ name: "PDF", extensions: ["pdf"] }] } }, [
    "Return",
  ]);

// One application at a time: the folders file is read once, at its start,
// and two windows on one screen take each other's focus.
describe("a save dialog answered with Enter", () => {
  it.each([
    { where: "the documents folder the folders file names", documents: "Papers", made: true, at: "Papers/deck.pdf" },
    { where: "home when no documents folder is named", documents: undefined, made: false, at: "deck.pdf" },
    { where: "home when the named documents folder does not exist", documents: "Gone", made: false, at: "deck.pdf" },
  ])("with a bare suggested name saves in $where, never where the program started", async (c) => {
    const app = await start(homeWithDocuments(c.documents, c.made));
    try {
      expect(await save(app, "deck.pdf")).toEqual({ ok: true, value: join(app.home.root, c.at) });
      // The page's own folder stands; a relative one names no folder, so only its file name counts.
      const exports = join(app.home.root, "exports");
      mkdirSync(exports);
      expect(await save(app, join(exports, "deck.pdf"))).toEqual({ ok: true, value: join(exports, "deck.pdf") });
      expect(await save(app, "exports/deck.pdf")).toEqual({ ok: true, value: join(app.home.root, c.at) });
    } finally {
      await app.stop();
    }
  });
});

describe("every way through a dialog", () => {
  let app: AppSession;
  let picked: string;
  beforeAll(async () => {
    app = await start(homeWithDocuments("Papers", true));
    picked = join(app.home.root, "Papers", "deck.ombrelvistan");
    writeFileSync(picked, "archive");
  });

  const roads: { road: string; cmd: string; args: Record<string, unknown>; keys: string[]; value: () => unknown }[] = [
    {
      road: "a save dialog accepted with Enter",
      cmd: "plugin:dialog|save",
      args: { options: { defaultPath: "deck.pdf" } },
      keys: ["Return"],
      value: () => join(app.home.root, "Papers", "deck.pdf"),
    },
    {
      road: "a save dialog cancelled with Escape",
      cmd: "plugin:dialog|save",
      args: { options: { defaultPath: "deck.pdf" } },
      keys: ["Escape"],
      value: () => null,
    },
    {
      road: "an open dialog whose file is picked with Down and Enter",
      cmd: "plugin:dialog|open",
      args: { options: { defaultPath: "@PAPERS@", filters: [{ name: "Archive", extensions: ["ombrelvistan"] }] } },
      keys: ["Down", "Return"],
      value: () => picked,
    },
    {
      road: "an open dialog cancelled with Escape",
      cmd: "plugin:dialog|open",
      args: { options: {} },
      keys: ["Escape"],
      value: () => null,
    },
    {
      road: "a question accepted with Enter",
      cmd: "plugin:dialog|confirm",
      args: { message: "Go on?", title: "ombrelvistan", kind: "warning" },
      keys: ["Return"],
      value: () => true,
    },
    {
      road: "a question refused with Escape",
      cmd: "plugin:dialog|confirm",
      args: { message: "Go on?", title: "ombrelvistan", kind: "warning" },
      keys: ["Escape"],
      value: () => false,
    },
    {
      road: "a message box closed with Enter",
      cmd: "plugin:dialog|message",
      args: { message: "Done." },
      keys: ["Return"],
      value: () => null,
    },
  ];
  it.each(roads)("$road answers and GTK says nothing on stderr", async ({ cmd, args, keys, value }) => {
    const before = app.output().split("\n").length;
    const options = JSON.parse(JSON.stringify(args).replace("@PAPERS@", dirname(picked))) as Record<string, unknown>;
    expect(await answer(app, cmd, options, keys)).toEqual({ ok: true, value: value() });
    // What GTK prints about the dialog comes while it goes: once the next idle turn has passed.
    await app.run("requestAnimationFrame(() => setTimeout(() => done(), 200))");
    const printed = app.output().split("\n").slice(before).join("\n");
    expect(complaints(printed)).toEqual([]);
  });
});
