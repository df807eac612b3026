// The settings page's "Syncing and Sharing" section: the sign-in state, the
// share code and the cloud backup switch. They come with the sync service's
// client; until that is part of the build this place stays empty.
export function Sharing() {
  return null;
}
