// The account page against the real sync service, through a recording relay.
import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { readStored } from "../prefs/storedValue";
import { Account } from "./Account";
import { startRelay, type Relay } from "../cloud/testing/relay";
import { signIn, TestApp, where } from "./testing/testbed";

let sync: Relay;
beforeAll(async () => {
  sync = await startRelay();
});
beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  sync.reset();
  vi.restoreAllMocks();
});
afterAll(() => sync.stop());

const page = () => render(<TestApp path="/account" views={{ "/account": Account }} />);
const form = (name: "Log In" | "Sign Up") => within(screen.getByRole("form", { name }));
const token = () => readStored<string>("account-token", "");

async function fill(name: "Log In" | "Sign Up", values: string[]) {
  const all = [...screen.getByRole("form", { name }).querySelectorAll("input")];
  for (const [index, value] of values.entries()) {
    if (value) await userEvent.type(all[index]!, value);
  }
  await userEvent.click(form(name).getByRole("button", { name }));
}

function messagesUnder(name: "Log In" | "Sign Up"): string[] {
  return [...screen.getByRole("form", { name }).querySelectorAll("[data-slot=form-message]")].map(
    (node) => node.textContent ?? "",
  );
}

describe("forms", () => {
  it.each([
    { values: ["abc", "pass", "pass"], messages: ["Username must be longer then 3 characters"] },
    {
      values: ["user", "pass", "pasz"],
      messages: ["Password does not match"],
    },
    {
      values: ["user", "abc", "abd"],
      messages: [
        "Password is required, must be longer then 3 characters",
        "Password is required, must be longer then 3 characters",
      ],
    },
    {
      values: ["ab", "pass", "pasz"],
      messages: ["Username must be longer then 3 characters", "Password does not match"],
    },
  ])("sign-up with $values shows $messages and sends nothing", async ({ values, messages }) => {
    page();
    await fill("Sign Up", values);
    await waitFor(() => expect(messagesUnder("Sign Up")).toEqual(messages));
    expect(sync.requests).toEqual([]);
  });

  it("log-in with both inputs empty names both", async () => {
    page();
    await fill("Log In", ["", ""]);
    await waitFor(() => expect(messagesUnder("Log In")).toEqual(["Username is required", "Password is required"]));
    expect(sync.requests).toEqual([]);
  });

  it("checks again on every change after the first submission", async () => {
    page();
    await fill("Log In", ["", ""]);
    await waitFor(() => expect(messagesUnder("Log In")).toHaveLength(2));
    await userEvent.type(screen.getByRole("form", { name: "Log In" }).querySelector("input")!, "x");
    await waitFor(() => expect(messagesUnder("Log In")).toEqual(["Password is required"]));
  });

  it("signs up a user name with blanks inside, sends only user name and password and shows the account", async () => {
    page();
    await fill("Sign Up", ["a  b", "pass", "pass"]);
    await screen.findByText("Logged in as: " + "a  b", { normalizer: (text) => text });
    expect(sync.requests[0]!.path).toBe("/auth/sign-up");
    expect(sync.requests[0]!.json).toEqual({ username: "a  b", password: "pass" });
    expect(token()).not.toBe("");
    expect(sync.requests[1]!.headers.authorization).toBe("Bearer " + token());
  });

  it("turns off auto-completion and masks the passwords", () => {
    page();
    const inputs = [...document.querySelectorAll("input")];
    expect(inputs.map((input) => input.placeholder)).toEqual([
      "Username",
      "Password",
      "Username",
      "Password",
      "Confirm Password",
    ]);
    expect(inputs.map((input) => input.type)).toEqual(["text", "password", "text", "password", "password"]);
    for (const input of inputs) expect(input.autocomplete).toBe("off");
  });
});

describe("log-in failures", () => {
  it.each([
    {
      name: "a number as token",
      answer: { status: 200, headers: { "Content-Type": "application/json" }, body: '{"session_token":5}' },
      text: "Malformed server response",
    },
    {
      name: "a refusal with a text body",
      answer: { status: 401, headers: { "Content-Type": "text/plain" }, body: "Wrong password, friend" },
      text: "Wrong password, friend",
    },
    { name: "a refusal without a body", answer: { status: 401 }, text: "Request failed with status code 401" },
    {
      name: "a refusal with a JSON body",
      answer: { status: 403, headers: { "Content-Type": "application/json" }, body: '{"message":"Locked"}' },
      text: "Locked",
    },
  ])("shows $text for $name and stores no token", async ({ answer, text }) => {
    sync.answerOnce("POST", "/auth/log-in", answer);
    page();
    await fill("Log In", ["user", "pass"]);
    expect(await screen.findByText(text)).toBeTruthy();
    expect(token()).toBe("");
    expect(screen.getByRole("button", { name: "Log In" })).toHaveProperty("disabled", false);
  });

  it("shows Network Error when the service cannot be reached", async () => {
    const { setServiceBaseForTests } = await import("../cloud/service");
    setServiceBaseForTests("http://127.0.0.1:9");
    try {
      page();
      await fill("Log In", ["user", "pass"]);
      expect(await screen.findByText("Network Error")).toBeTruthy();
    } finally {
      setServiceBaseForTests(sync.url);
    }
  });

  it("disables both forms and Back while the request runs, and enables them after a failure", async () => {
    const release = sync.hold("POST", "/auth/log-in");
    page();
    await fill("Log In", ["nobody", "pass"]);
    await waitFor(() => expect(sync.requests).toHaveLength(1));
    for (const input of document.querySelectorAll("input")) expect(input.disabled).toBe(true);
    for (const name of ["Log In", "Sign Up", "Back"]) {
      expect(screen.getByRole("button", { name })).toHaveProperty("disabled", true);
    }
    expect(screen.queryByRole("link", { name: "Back" })).toBeNull();
    release();
    expect(await screen.findByText("Wrong username or password")).toBeTruthy();
    for (const input of document.querySelectorAll("input")) expect(input.disabled).toBe(false);
    await userEvent.click(screen.getByRole("link", { name: "Back" }));
    expect(where()).toBe("/Mainpage");
  });
});

describe("signed in", () => {
  it("logs in, shows who is signed in, and logs out without asking the service", async () => {
    await sync.account("carla", "pw12");
    page();
    await fill("Log In", ["carla", "pw12"]);
    expect(await screen.findByText("Logged in as: carla")).toBeTruthy();
    const sent = sync.requests.length;
    await userEvent.click(screen.getByRole("button", { name: "Log Out" }));
    expect(screen.getByRole("form", { name: "Log In" })).toBeTruthy();
    expect(token()).toBe("");
    expect(sync.requests).toHaveLength(sent);
  });

  it("shows a failed who-am-I call and still logs out", async () => {
    signIn("stale-token");
    page();
    expect(await screen.findByText("HttpError: Request failed with status code 401")).toBeTruthy();
    expect(screen.getByText("Logged in as:")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Log Out" }));
    expect(screen.getByRole("form", { name: "Sign Up" })).toBeTruthy();
  });

  it("deletes the account after the dialog's Delete Account, then shows the forms", async () => {
    const session = await sync.account("dora");
    signIn(session);
    page();
    await screen.findByText("Logged in as: dora");
    await userEvent.click(screen.getByRole("button", { name: "Delete Account" }));
    const dialog = within(screen.getByRole("alertdialog"));
    expect(dialog.getByText("Are you absolutely sure?")).toBeTruthy();
    await userEvent.click(dialog.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(sync.seen("DELETE")).toEqual([]);

    await userEvent.click(screen.getByRole("button", { name: "Delete Account" }));
    await userEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete Account" }));
    await screen.findByRole("form", { name: "Log In" });
    const [deletion] = sync.seen("DELETE", "/api/me");
    expect(deletion!.headers.authorization).toBe("Bearer " + session);
    expect(token()).toBe("");
  });

  it("keeps the user signed in when the deletion fails, telling only the console", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const session = await sync.account("eve");
    signIn(session);
    sync.answerOnce("DELETE", "/api/me", { status: 500 });
    page();
    await screen.findByText("Logged in as: eve");
    await userEvent.click(screen.getByRole("button", { name: "Delete Account" }));
    await userEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete Account" }));
    await waitFor(() => expect(logged).toHaveBeenCalled());
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getByText("Logged in as: eve")).toBeTruthy();
    expect(token()).toBe(session);
  });

  it("follows a token written elsewhere in the page at once", async () => {
    const session = await sync.account("fay");
    page();
    const { writeStored } = await import("../prefs/storedValue");
    act(() => writeStored("account-token", session));
    expect(await screen.findByText("Logged in as: fay")).toBeTruthy();
    act(() => writeStored("account-token", ""));
    expect(screen.getByRole("form", { name: "Log In" })).toBeTruthy();
  });

  it.each(["not json", "undefined", "5"])("reads the stored text %j as signed out", (text) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    localStorage.setItem("account-token", text);
    page();
    expect(screen.getByRole("form", { name: "Log In" })).toBeTruthy();
  });
});
