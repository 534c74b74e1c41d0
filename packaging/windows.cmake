# The Windows distribution: cmake --build build-windows --target package makes
# Abisora-<version>-win64.zip in the build folder. It holds, at its top, the three programs and the
# Windows readme; unpacked anywhere, its Instalador.exe installs Abisora from that folder.
# Optional signing of the three programs (Authenticode, with osslsigncode): given a PKCS#12
# certificate and a file holding its password, every build signs them in place after they are linked,
# with a timestamp from the server given. The password itself is never given to CMake: it would stay
# in clear in the build's cache.
set(ABISORA_FIRMA_CERTIFICADO "" CACHE FILEPATH "PKCS#12 (.pfx) certificate to sign the Windows programs with")
set(ABISORA_FIRMA_CLAVE_ARCHIVO "" CACHE FILEPATH "File that holds the password of that certificate")
set(ABISORA_FIRMA_SELLO "" CACHE STRING "Timestamp server (RFC 3161) for the signatures; none when empty")
if(ABISORA_FIRMA_CERTIFICADO)
    if(NOT ABISORA_FIRMA_CLAVE_ARCHIVO)
        message(FATAL_ERROR "ABISORA_FIRMA_CERTIFICADO needs ABISORA_FIRMA_CLAVE_ARCHIVO, the file with its password")
    endif()
    find_program(ABISORA_OSSLSIGNCODE osslsigncode REQUIRED)
    set(_firmas)
    foreach(_programa abisora_scr halvex_exe instalador_exe)
        set(_marca ${CMAKE_CURRENT_BINARY_DIR}/${_programa}.firmado)
        add_custom_command(OUTPUT ${_marca}
            COMMAND ${CMAKE_COMMAND} -DPROGRAMA=$<TARGET_FILE:${_programa}>
                    -DCERTIFICADO=${ABISORA_FIRMA_CERTIFICADO} -DCLAVE_ARCHIVO=${ABISORA_FIRMA_CLAVE_ARCHIVO}
                    -DSELLO=${ABISORA_FIRMA_SELLO} -DOSSLSIGNCODE=${ABISORA_OSSLSIGNCODE}
                    -P ${CMAKE_CURRENT_SOURCE_DIR}/firmar_windows.cmake
            COMMAND ${CMAKE_COMMAND} -E touch ${_marca}
            DEPENDS ${_programa} ${ABISORA_FIRMA_CERTIFICADO}
            COMMENT "Signing $<TARGET_FILE_NAME:${_programa}>")
        list(APPEND _firmas ${_marca})
    endforeach()
    add_custom_target(firma_windows ALL DEPENDS ${_firmas})
endif()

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
