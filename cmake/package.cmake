# The Debian package: cpack -G DEB in the build folder. Dependencies come
# from the programs' shared libraries (dpkg-shlibdeps), and libchafa and
# FFmpeg's libraries, which the programs open only when they draw a picture
# in a terminal or make a video; manual pages and the
# changelog are compressed as Debian wants them (packaging/finish_deb.cmake).
set(PACKAGE_MAINTAINER "Präsentationswerkzeuge <praesentationswerkzeuge@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode film player, PCX slideshow and key prompt for presentations")
set(CPACK_PACKAGE_DESCRIPTION
"Three presentation programs with a German user interface, strung together
in shell scripts or DOS batch files: vsplay plays text-mode films in the
terminal, diaschau shows PCX pictures full screen in a window, and waehle
waits for a key and answers with its position as the exit status. They run
on an emulated PC of their own. Tools for authors check and make films and
pictures and run a presentation headless in virtual time.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
get_property(video_depends GLOBAL PROPERTY HOST_VIDEO_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libchafa0 (>= 1.12), ${video_depends}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# bash-completion loads the completions installed under share/bash-completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")

# The date of the last commit, as SOURCE_DATE_EPOCH gives it (cmake/reproducible.cmake).
string(TIMESTAMP package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(package_changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${CMAKE_SOURCE_DIR}/packaging/finish_deb.cmake.in ${CMAKE_BINARY_DIR}/packaging/finish_deb.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/finish_deb.cmake)

include(CPack)
