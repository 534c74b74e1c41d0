# The Windows distribution: cmake --build build-windows --target package makes
# Abisora-<version>-win64.zip in the build folder. It holds, at its top, the three programs and the
# Windows readme; unpacked anywhere, its Instalador.exe installs Abisora from that folder.
install(TARGETS abisora_scr halvex_exe instalador_exe RUNTIME DESTINATION .)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Leeme.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Abisora)
set(CPACK_PACKAGE_VERSION ${ABISORA_VERSION})
set(CPACK_PACKAGE_VENDOR "Kavetra (KVT)")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Salvapantallas con tesvos, páginas ilustradas sobre el mar")
set(CPACK_PACKAGE_FILE_NAME Abisora-${ABISORA_VERSION}-win64)
# The files at the top of the ZIP, not in a folder named after it; only what the user needs.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# Release builds are already stripped by their link; the host's strip does not know Windows programs.
set(CPACK_STRIP_FILES OFF)
include(CPack)
