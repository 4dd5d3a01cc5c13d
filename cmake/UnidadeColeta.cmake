# Run by "cmake --install": writes the collector's user unit with the prefix of that install.
set(QLM_COLETA_BIN "${CMAKE_INSTALL_PREFIX}/${QLM_BINDIR}/qlm-coleta")
set(QLM_DOCDIR "${CMAKE_INSTALL_PREFIX}/${QLM_DATADIR}/doc/qlm")
configure_file("${QLM_UNIDADE_ENTRADA}" "${QLM_UNIDADE_SAIDA}" @ONLY)
