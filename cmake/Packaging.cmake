# The Debian package, built by scripts/package.sh with `cpack -G DEB` from a
# Release build configured for the prefix /usr. dpkg-shlibdeps finds the
# libraries it depends on from the program itself.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jangleshanks)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Jangleshanks")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver: skeletons bounce across the screen on space hoppers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Skeletons bounce across the screen on red space hoppers, turn round at the
edges, or jog over it, in front of backdrops of building bricks, a lined
ground, a graveyard with gravestones and plants, or scattered props. In a
hidden brick play mode the mouse becomes a hand that stacks the bricks anew.
.
It runs standalone (under xss-lock or xautolock), as a hack of XScreenSaver,
MATE's or Cinnamon's saver, or as the saver of xsecurelock.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_CUSTOM_INSTALL_VARIABLES "JK_COMPRESS_DOCS=TRUE")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Jangleshanks maintainers <maintainers@jangleshanks.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The inscriptions are drawn in the font the art was made for; any other font serves.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xss-lock | xsecurelock")
# Folders as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
