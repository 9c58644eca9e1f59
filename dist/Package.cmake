# The Debian package (scripts/package): cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvex)
set(CPACK_PACKAGE_VENDOR "Korvex developers")
set(CPACK_PACKAGE_CONTACT "Korvex developers <maintainers@users.noreply.c-seed-70d068d6.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Prepare video, audio and PDF files for playback from a USB memory")
set(CPACK_PACKAGE_DESCRIPTION "Korvex converts video and audio with FFmpeg, renders PDF pages to images \
with pdftocairo and hands files to the packaging tool of a playback medium, in one window with four tabs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Outside tools run by name, the CJK font the window texts need, a font with the signs that
# show control characters in names, and the browser engine's helper process for the help tab
# (the library alone does not bring it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, poppler-utils, fonts-noto-cjk, fonts-freefont-ttf, libqt6webenginecore6-bin")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
