import { configure } from "@testing-library/react";

// Page tests that go through the real host services wait on real disk and
// SQLite work; on a loaded machine that can take longer than the default second.
configure({ asyncUtilTimeout: 10_000 });
