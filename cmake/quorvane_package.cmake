# The Debian package of the program (`cpack -G DEB` in the build folder): the
# files of the install component "quorvane" under /usr, with the libraries'
# packages found by dpkg-shlibdeps and the programs the application starts
# listed by hand.
# No public address exists yet: the default names a reserved domain, so no mail
# goes to somebody else's; a release build sets its own.
set(QUORVANE_PACKAGE_MAINTAINER "Quorvane maintainers <maintainers@quorvane.invalid>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Records and transcribes meetings on this computer")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quorvane records a call as two tracks, the microphone and the sound other
programs play, and transcribes them on this computer with a Whisper speech
recognizer, splitting the other side into speakers. Recordings and
transcripts stay on the computer, indexed for full-text search.]=])
set(CPACK_PACKAGE_CONTACT ${QUORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Only the application: the libraries' own install rules stay out.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};quorvane;/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVANE_SITE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the application runs or reads besides its libraries: the test sound's
# player, the problem reports' archiver, the system transcriber's English model,
# and the opener of folders and downloaded updates.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pulseaudio-utils, zip, pocketsphinx-en-us, xdg-utils")

include(CPack)
