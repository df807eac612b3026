// The block the settings page shows first: account state, share codes and
// the open project's cloud backup.
export { Sharing as CloudSection } from "./Sharing";
