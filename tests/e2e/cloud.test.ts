// A person's way through the account and cloud pages, in the real window
// against the real sync service: the page's calls go from the application's
// own scheme to the service, so CORS is what WebKit really enforces. Sign up,
// enable backup, edit, find the backup listed, restore it as a copy, share a
// project by code and import it in a second profile, log out, delete the
// account; then, against a service whose accounts keep little, see its
// refusal of an upload it gives while the archive is still going out.
import { By, Key, until, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeHome, startApp, waitFor, type AppSession, countOf } from "./support/app";
import { alertsHeard, keyboardOf, listenForAlerts } from "./support/keyboard";
import { generateProjects } from "./support/projects";
import { startLocalSync, type LocalSync } from "./support/sync";

let sync: LocalSync;
let app: AppSession;
let second: AppSession | undefined;
let third: AppSession | undefined;

const USER = "carla tester";
const PASSWORD = "correct horse 42";

function page(session: AppSession) {
  const hash = () => session.run<string>("done(location.hash)");
  return {
    async waitForHash(expected: string, ms = 30_000) {
      const reached = await waitFor(async () => ((await hash()) === expected ? true : undefined), ms).catch(
        () => false,
      );
      if (!reached) throw new Error(`never reached ${expected}: at ${await hash()}`);
    },
    // The enabled link or button whose whole text (or label) is `text`.
    async control(text: string): Promise<WebElement> {
      const literal = JSON.stringify(text);
      return session.driver.wait(
        until.elementLocated(
          By.xpath(
            `//*[(self::a or self::button) and (normalize-space(.)=${literal} or @aria-label=${literal}) and not(@disabled) and not(@aria-disabled="true")]`,
          ),
        ),
        30_000,
        `nothing to click named ${text}`,
      );
    },
    // A control can sit for a moment under an overlay that is still fading out.
    async click(text: string) {
      for (let attempt = 0; ; attempt++) {
        try {
          await (await this.control(text)).click();
          return;
        } catch (error) {
          if (attempt >= 20 || (error as Error).name !== "ElementClickInterceptedError") throw error;
          await new Promise((resolve) => setTimeout(resolve, 250));
        }
      }
    },
    async waitForText(text: string, ms = 30_000) {
      await waitFor(
        async () =>
          (await session.run<boolean>("done(document.body.textContent.includes(args[0]))", text)) ? true : undefined,
        ms,
      ).catch(async () => {
        throw new Error(
          `the page never showed ${JSON.stringify(text)}; it shows ${await session.run<string>("done(document.body.textContent)")}`,
        );
      });
    },
    // Types into the input found by `css`, key by key as a person would.
    async type(css: string, text: string) {
      const input = await session.driver.wait(until.elementLocated(By.css(css)), 30_000, `no input ${css}`);
      await session.driver.wait(until.elementIsEnabled(input), 30_000);
      await input.sendKeys(text);
      return input;
    },
    async closeDialog() {
      await session.driver.actions().sendKeys(Key.ESCAPE).perform();
      await session.driver.wait(
        async () => (await countOf(session, '[data-slot="dialog-content"], [data-slot="dialog-overlay"]')) === 0,
        30_000,
        "the dialog stayed open",
      );
    },
    token: () => session.run<string>(`done(JSON.parse(localStorage.getItem("account-token") ?? '""'))`),
    async projects() {
      return session.run<string[]>(
        `done([...document.querySelectorAll("[data-slot=card] button")].map((b) => b.textContent.trim()).filter((t) => t !== "Back"))`,
      );
    },
  };
}

async function backupsOf(token: string): Promise<{ filename: string; uuid: string }[]> {
  const answer = await sync.fetch("/api/files", { headers: { Authorization: "Bearer " + token } });
  return (await answer.json()) as { filename: string; uuid: string }[];
}

async function backupHolds(token: string, id: string, text: string): Promise<boolean> {
  const answer = await sync.fetch("/api/files/" + id, { headers: { Authorization: "Bearer " + token } });
  return answer.ok && Buffer.from(await answer.arrayBuffer()).includes(text);
}

beforeAll(async () => {
  sync = await startLocalSync();
  app = await startApp();
});

afterAll(async () => {
  await third?.stop();
  await second?.stop();
  await app?.stop();
  await sync?.stop();
});

describe("account, cloud backup and share codes against the real service", () => {
  const p = () => page(app);
  let token = "";
  let backupId = "";

  it("signs up a new user from the start page's account button", async () => {
    await p().waitForHash("#/mainpage");
    await p().click("Account");
    await p().waitForHash("#/account");
    const form = 'form[aria-label="Sign Up"] ';
    await p().type(form + 'input[placeholder="Username"]', USER);
    await p().type(form + 'input[placeholder="Password"]', PASSWORD);
    await p().type(form + 'input[placeholder="Confirm Password"]', PASSWORD);
    await app.screenshot("cloud-sign-up");
    await p().click("Sign Up");
    await p().waitForText("Logged in as: " + USER);
    token = await p().token();
    expect(token).toMatch(/^[A-Za-z0-9_-]{43}$/);
    await app.screenshot("cloud-signed-in");
  });

  it("shows the service's refusal as it stands when the name is taken", async () => {
    await p().click("Log Out");
    const form = 'form[aria-label="Sign Up"] ';
    await p().type(form + 'input[placeholder="Username"]', USER);
    await p().type(form + 'input[placeholder="Password"]', "another password");
    await p().type(form + 'input[placeholder="Confirm Password"]', "another password");
    await listenForAlerts(app);
    await p().click("Sign Up");
    await p().waitForText("Username is already taken");
    // A wrong password is refused in the service's words, heard as the alert comes up.
    await p().type('form[aria-label="Log In"] input[placeholder="Username"]', USER);
    const password = await p().type('form[aria-label="Log In"] input[placeholder="Password"]', "wrong" + Key.ENTER);
    await p().waitForText("Wrong username or password");
    expect(await alertsHeard(app)).toEqual(["Username is already taken", "Wrong username or password"]);
    // Logging in again gives a new session of the same account.
    await password.sendKeys(Key.chord(Key.CONTROL, "a"));
    await password.sendKeys(PASSWORD + Key.ENTER);
    await p().waitForText("Logged in as: " + USER);
    token = await p().token();
  });

  it("enables backup of a new project, and an edit reaches the service", async () => {
    await p().click("Back");
    await p().waitForHash("#/Mainpage");
    await p().click("New Project");
    await p().type('input[placeholder="project_name"]', "Dragons");
    await p().click("Create");
    await p().waitForHash("#/CategoryViewer");
    await p().click("Settings");
    await p().waitForText("Logged in as " + USER);
    await p().click("Set Up or Modify Cloud Backup Settings");
    await p().waitForText("Cloud backup is disabled.");
    await p().click("Enable Cloud Backup");
    await p().waitForText("Cloud backup is enabled.");
    await app.screenshot("cloud-backup-enabled");
    const listed = await backupsOf(token);
    expect(listed.map((entry) => entry.filename)).toEqual(["Dragons.zip"]);
    backupId = listed[0]!.uuid;
    await p().closeDialog();

    await p().click("Categories");
    await p().click("Create Category");
    await p().type('[role="dialog"] input[placeholder="Category Name"]', "Goblins");
    await p().click("Add Category");
    await p().waitForText("Goblins");
    // One backup a second after the last change.
    await waitFor(async () => ((await backupHolds(token, backupId, "Goblins")) ? true : undefined), 60_000);
  });

  it("lists the backup and restores it as a copy once the local project has another name", async () => {
    await p().click("Main Menu");
    await p().click("Cloud Backups");
    await p().waitForHash("#/CloudBackups");
    await p().control("Refresh Dragons");
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await app.run<string>("done(document.body.textContent)")).not.toContain("No Cloud Backups");
    await app.screenshot("cloud-backups-list");

    // Renamed, the project keeps its backup, still listed under its first name.
    await p().click("Back");
    await p().click("Open Project");
    await p().click("Dragons");
    await (await app.driver.wait(until.elementLocated(By.css('[data-sidebar="header"] button')), 30_000)).click();
    const name = await app.driver.wait(until.elementLocated(By.css('[data-slot="dialog-content"] input#name')), 30_000);
    await app.driver.wait(until.elementIsVisible(name), 30_000);
    await name.sendKeys(Key.END, ...Array<string>("Dragons".length).fill(Key.BACK_SPACE), "Wyverns");
    await p().click("Save changes");
    await app.driver.wait(async () => (await countOf(app, '[data-slot="dialog-content"]')) === 0, 30_000);

    await p().click("Main Menu");
    await p().click("Cloud Backups");
    await p().click("Download Dragons");
    await p().waitForHash("#/OpenProject");
    await waitFor(async () => {
      const shown = await p().projects();
      return shown.includes("Dragons") && shown.includes("Wyverns") ? true : undefined;
    }, 30_000);
    await p().click("Dragons");
    await p().waitForHash("#/CategoryViewer");
    await p().waitForText("Goblins");
  });

  let code = "";
  it("makes a share code of the open project", async () => {
    await p().click("Settings");
    await p().click("Generate Sharing Code");
    const shown = await app.driver.wait(until.elementLocated(By.css('[data-testid="share-code"]')), 30_000);
    await p().waitForText("Code Generated");
    code = (await shown.getAttribute("textContent")) ?? "";
    expect(code).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    await app.screenshot("cloud-share-code");
    await p().closeDialog();
  });

  it("imports the shared project by its code in a second profile, signed out", async () => {
    second = await startApp();
    const q = page(second);
    await q.waitForHash("#/mainpage");
    await q.click("Share Code");
    await q.waitForHash("#/ImportProject");
    // A code the service does not know: its refusal is heard, and describes the code, which has the focus again.
    await listenForAlerts(second);
    const input = await q.type('input[aria-label="Share code"]', "00000000-0000-4000-8000-000000000000");
    await q.click("Import");
    const [refusal] = await waitFor(() => alertsHeard(second!).then((heard) => (heard.length > 0 ? heard : undefined)));
    expect(refusal).not.toBe("");
    expect(await keyboardOf(second).focused()).toMatchObject({
      label: "Share code",
      invalid: "true",
      description: refusal,
    });
    await input.sendKeys(Key.chord(Key.CONTROL, "a"));
    await input.sendKeys(code);
    await q.click("Import");
    await q.waitForHash("#/OpenProject");
    await waitFor(async () => ((await q.projects()).includes("Dragons") ? true : undefined), 30_000);
    await second.screenshot("cloud-share-imported");
    await q.click("Dragons");
    await q.waitForHash("#/CategoryViewer");
    await q.waitForText("Goblins");
    expect(await q.token()).toBe("");
    await second.stop();
    second = undefined;
  });

  it("logs out, then deletes the account from a new session", async () => {
    await p().click("Main Menu");
    await p().click("Account");
    await p().waitForText("Logged in as: " + USER);
    await p().click("Log Out");
    await p().control("Sign Up");
    expect(await p().token()).toBe("");
    // The service was not told: the old session still works until it ends.
    expect((await sync.fetch("/api/whoami", { headers: { Authorization: "Bearer " + token } })).status).toBe(200);

    await p().type('form[aria-label="Log In"] input[placeholder="Username"]', USER);
    await p().type('form[aria-label="Log In"] input[placeholder="Password"]', PASSWORD);
    await p().click("Log In");
    await p().waitForText("Logged in as: " + USER);
    await p().click("Delete Account");
    await p().waitForText("Are you absolutely sure?");
    await app.screenshot("cloud-delete-account");
    const confirm = await app.driver.wait(
      until.elementLocated(By.xpath('//*[@role="alertdialog"]//button[normalize-space(.)="Delete Account"]')),
      30_000,
    );
    await confirm.click();
    await p().control("Sign Up");
    expect(await p().token()).toBe("");

    // Gone on the service: its sessions, its backup and its share.
    expect((await sync.fetch("/api/whoami", { headers: { Authorization: "Bearer " + token } })).status).toBe(401);
    expect((await sync.fetch("/api/files/share/" + code)).status).toBe(404);
    const logIn = await sync.fetch("/auth/log-in", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ username: USER, password: PASSWORD }),
    });
    expect(logIn.status).toBe(401);
    // Local projects stay.
    await p().click("Back");
    await p().click("Open Project");
    await waitFor(async () => ((await p().projects()).length === 2 ? true : undefined), 30_000);
    expect(sync.log()).not.toContain(token);
  });
});

describe("an upload the service refuses while the page is still sending it", () => {
  it("shows the service's answer in the backup dialog and stores nothing", async () => {
    // An account may keep 1 MiB; the project's archive is some 20 MiB, most
    // of it still to be sent when the service refuses it.
    await sync.stop();
    sync = await startLocalSync(["--max-storage-mib", "1"]);
    const home = makeHome();
    await generateProjects(home.appData, [
      { name: "Hoard", cards: 10, images: { count: 1, width: 2400, height: 1800, bytes: [6_000_000, 6_000_000] } },
    ]);
    third = await startApp({ home });
    const q = page(third);
    await q.waitForHash("#/mainpage");
    await q.click("Account");
    const form = 'form[aria-label="Sign Up"] ';
    await q.type(form + 'input[placeholder="Username"]', "dora tester");
    await q.type(form + 'input[placeholder="Password"]', PASSWORD);
    await q.type(form + 'input[placeholder="Confirm Password"]', PASSWORD);
    await q.click("Sign Up");
    await q.waitForText("Logged in as: dora tester");
    const token = await q.token();

    await q.click("Back");
    await q.click("Open Project");
    await q.click("Hoard");
    await q.waitForHash("#/CategoryViewer");
    await q.click("Settings");
    await q.waitForText("Logged in as dora tester");
    await q.click("Set Up or Modify Cloud Backup Settings");
    await q.waitForText("Cloud backup is disabled.");
    await q.click("Enable Cloud Backup");
    await q.waitForText("Not enough storage left on this account", 120_000);
    await third.screenshot("cloud-refusal-shown");
    const shown = await third.run<string>('done(document.querySelector("[role=dialog]").textContent)');
    expect(shown).toContain("status: 507");
    expect(shown).toContain("Cloud backup is disabled.");
    expect(await backupsOf(token)).toEqual([]);
    await third.stop();
    third = undefined;
  });
});
