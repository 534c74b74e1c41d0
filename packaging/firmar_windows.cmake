# Signs one Windows program in place with osslsigncode (Authenticode, SHA-256), run as
#   cmake -DPROGRAMA=<file> -DCERTIFICADO=<.pfx> -DCLAVE_ARCHIVO=<file holding its password>
#         [-DSELLO=<timestamp server URL>] [-DOSSLSIGNCODE=<program>] -P firmar_windows.cmake
# The password is read by osslsigncode from its file, so it never appears on a command line, in the
# build's cache or in its logs. The signed copy replaces the program only when signing worked.
foreach(_necesario PROGRAMA CERTIFICADO CLAVE_ARCHIVO)
    if(NOT ${_necesario})
        message(FATAL_ERROR "firmar_windows.cmake: ${_necesario} is missing")
    endif()
endforeach()
if(NOT OSSLSIGNCODE)
    find_program(OSSLSIGNCODE osslsigncode REQUIRED)
endif()
set(_sello)
if(SELLO)
    set(_sello -ts ${SELLO})
endif()
set(_firmado ${PROGRAMA}.firmado)
file(REMOVE ${_firmado})
execute_process(
    COMMAND ${OSSLSIGNCODE} sign -pkcs12 ${CERTIFICADO} -readpass ${CLAVE_ARCHIVO} -h sha256
            -n "Abisora" -i "https://abisora.kavetra.example/" ${_sello} -in ${PROGRAMA} -out ${_firmado}
    RESULT_VARIABLE _resultado OUTPUT_VARIABLE _salida ERROR_VARIABLE _salida)
if(NOT _resultado EQUAL 0)
    file(REMOVE ${_firmado})
    message(FATAL_ERROR "Signing ${PROGRAMA} failed:\n${_salida}")
endif()
file(RENAME ${_firmado} ${PROGRAMA})
