# Installed layout: the programs and ConvertConfig/ together in one private folder, as in the
# portable tree, so the program finds its configuration beside its own file; bin/ holds
# relative links into that folder (the program resolves its folder through the link).
include(GNUInstallDirs)
set(KORVEX_INSTALL_PKGDIR "lib/korvex" CACHE STRING "Program folder of Korvex, relative to the prefix")

install(TARGETS korvex launcher korvex-cli RUNTIME DESTINATION ${KORVEX_INSTALL_PKGDIR})
# The help tab's browser module, beside the program (Platform::helpModuleFile).
install(TARGETS korvex-help LIBRARY DESTINATION ${KORVEX_INSTALL_PKGDIR})
install(DIRECTORY ConvertConfig/ DESTINATION ${KORVEX_INSTALL_PKGDIR}/ConvertConfig)

# The links are made in the build tree and installed as links, so a staging root (DESTDIR,
# cpack) and another prefix keep them valid.
set(_korvex_links ${CMAKE_CURRENT_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_korvex_links})
file(RELATIVE_PATH _korvex_to_pkgdir "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${KORVEX_INSTALL_PKGDIR}")
foreach(_link korvex:korvex korvex-launcher:launcher korvex-cli:korvex-cli)
  string(REPLACE ":" ";" _pair ${_link})
  list(GET _pair 0 _name)
  list(GET _pair 1 _target)
  file(CREATE_LINK ${_korvex_to_pkgdir}/${_target} ${_korvex_links}/${_name} SYMBOLIC)
  install(FILES ${_korvex_links}/${_name} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Bash completes korvex-cli's commands, options and type ids (bash-completion loads it by name).
install(FILES dist/korvex-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME korvex-cli)
install(FILES dist/korvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/org.korvex.Korvex.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES dist/icons/korvex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(_size 16 22 24 32 48 64 128 256)
  install(FILES dist/icons/${_size}x${_size}/korvex.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
