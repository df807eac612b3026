// Debian's Chromium as the browser tests and the benchmarks start it: no
// sandbox inside the container, no GPU, nothing that reaches the network.
export const chromiumLaunch = {
  executablePath: "/usr/bin/chromium",
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
};
