import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { Root } from "./Root";
import { sweepLeftovers } from "./storage/archive";

// What an import or a write killed in an earlier run left behind.
sweepLeftovers().catch((error: unknown) =>
  console.error("Failed to look for files left by an interrupted import", error),
);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Root />
  </StrictMode>,
);
