// Every unit file runs this; only those in jsdom (the default) need the
// document's set-up. Files of pure logic name the node environment in their
// first comment and skip jsdom's start-up cost.
if (typeof window !== "undefined") await import("./setupJsdom");
