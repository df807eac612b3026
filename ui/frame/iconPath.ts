/**
 * The start screen's picture, served with the page's own files under a name that never changes, so
 * code and the self-tests can ask for it by path.
 */
export const OV_ICON_PATH = "/assets/ovIcon-H1S3DcSK.png";
