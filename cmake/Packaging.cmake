# CPack: `cpack --config build/<preset>/CPackConfig.cmake` (or `cmake --build ... --target package`)
# makes a Debian package of what `cmake --install` installs. The package is the build's edition;
# its dependencies are read from the libraries the game links (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ridgerun)
set(CPACK_PACKAGE_VENDOR "Ridgerun developers")
set(CPACK_PACKAGE_CONTACT "Ridgerun developers <ridgerun@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Physics trial racing against the clock (${RIDGERUN_EDITION} edition)")
set(CPACK_PACKAGE_DESCRIPTION
    "Ride a motorbike or a quad bike with a jointed rider over obstacle courses against the clock: ten levels, checkpoints and a ghost of your best run.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ridgerun)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Installed under /usr like any packaged program, whatever prefix the build was configured with.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
