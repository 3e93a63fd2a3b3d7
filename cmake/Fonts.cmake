# The VGA's fonts, made at build time from Debian's console-data PSF fonts (see src/platform/pc/fonts).
