/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The sync service's base address, set by scripts/build from the CMake setting OV_SYNC_URL. */
  readonly VITE_OV_SYNC_URL?: string;
}
