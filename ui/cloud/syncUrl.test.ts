// @vitest-environment node
import { describe, expect, it } from "vitest";

import { syncUrlProblem } from "./syncUrl";

describe("the sync service's address", () => {
  it.each([
    "https://sync.example.org",
    "https://sync.example.org:8443",
    "https://example.org/ombrelvistan",
    "http://127.0.0.1:28615",
    "http://localhost:9000",
    "http://[::1]:9000",
  ])("takes %s", (address) => {
    expect(syncUrlProblem(address)).toBeUndefined();
  });

  it.each([
    [undefined, "is not set"],
    ["", "is not set"],
    ["sync.example.org", "is not a URL"],
    ["http://sync.example.org", "must use https://"],
    ["http://192.168.1.5:8080", "must use https://"],
    ["http://127.0.0.2:8080", "must use https://"],
    ["http://localhost.evil.example", "must use https://"],
    ["ftp://127.0.0.1", "must use https://"],
    ["https://sync.example.org/", "without a trailing slash"],
    ["https://user:pw@sync.example.org", "without a trailing slash"],
    ["https://sync.example.org?x=1", "without a trailing slash"],
  ])("refuses %j", (address, says) => {
    expect(syncUrlProblem(address)).toContain(says);
  });
});
