# Installation into the usual places and the Debian package.
#   bin/qlm, bin/qlm-coleta, bin/qlm-estacao, bin/qlm-modem
#   lib/systemd/user/qlm-coleta.service      the collector as the user's service
#   share/doc/qlm/coleta.md                   how to run it unattended
#   share/qlm/QL_DAT.INI                      defaults a user's first start copies
#   share/applications, share/metainfo, share/icons/hicolor/...
#   share/doc/qlm/guia                        the technician's guide (Markdown, its pictures, Demo.dat)
include(GNUInstallDirs)

set(QLM_APP_ID br.com.quelmar.qlm)

if(TARGET qlm)
    install(TARGETS qlm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET qlm-coleta)
    install(TARGETS qlm-coleta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The collector's user unit, pointing at the program where this install puts it: the prefix
    # given to "cmake --install" (the package's /usr), not the one configured.
    install(CODE "set(QLM_UNIDADE_ENTRADA \"${PROJECT_SOURCE_DIR}/data/qlm-coleta.service.in\")
        set(QLM_UNIDADE_SAIDA \"${PROJECT_BINARY_DIR}/qlm-coleta.service\")
        set(QLM_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
        set(QLM_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
        include(\"${PROJECT_SOURCE_DIR}/cmake/UnidadeColeta.cmake\")")
    install(FILES ${PROJECT_BINARY_DIR}/qlm-coleta.service DESTINATION lib/systemd/user)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/coleta.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qlm)
endif()
if(TARGET qlm-estacao)
    install(TARGETS qlm-estacao qlm-modem RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/QL_DAT.INI DESTINATION ${CMAKE_INSTALL_DATADIR}/qlm)
install(FILES ${PROJECT_SOURCE_DIR}/data/${QLM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/${QLM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/icones/${QLM_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(lado 16 32 48 256)
    install(FILES ${PROJECT_SOURCE_DIR}/data/icones/qlm-${lado}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${lado}x${lado}/apps RENAME ${QLM_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qlm)
# The guide is also built into the program; installed, it reads in any Markdown viewer.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/guia/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qlm/guia
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
# The demo's station file, for the first steps with the simulated station of an installed program.
install(FILES ${PROJECT_SOURCE_DIR}/data/Demo.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qlm/guia)

set(CPACK_PACKAGE_NAME qlm)
set(CPACK_PACKAGE_VENDOR "Quelmar Controles Eletrônicos Ltda")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Monitor de estações MTQ pela linha serial ou por modem")
set(CPACK_PACKAGE_CONTACT "Quelmar Controles Eletrônicos Ltda")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# Library dependencies come from what the programs link (dpkg-shlibdeps). The window system's
# plugin and Qt SQL's SQLite driver (the readings database) are loaded, not linked, so they are
# named here; Qt's Portuguese texts are welcome, not needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
