// Where the fonts that the page carries from Debian's packages are installed
// (scripts/bootstrap installs the packages); style sheets name them as
// "@system-fonts/…", and the build copies them into the page's files.
export const SYSTEM_FONTS = "/usr/share/fonts/truetype";
