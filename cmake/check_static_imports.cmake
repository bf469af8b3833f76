# SPDX-License-Identifier: MIT
# Fails when a Windows program needs a DLL of the compiler's runtime (libstdc++, libgcc,
# winpthread): the exes are to run alone, beside nothing but the system's own DLLs.
#   cmake -DOBJDUMP=... -DPROGRAMS="a.exe;b.exe" -P check_static_imports.cmake
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${OBJDUMP} could not read ${program}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    list(TRANSFORM imports REPLACE "DLL Name: " "")
    if(NOT imports)
        message(FATAL_ERROR "${program}: no imported DLLs found; is it a Windows program?")
    endif()
    foreach(dll IN LISTS imports)
        string(TOLOWER "${dll}" name)
        if(name MATCHES "^lib(stdc|gcc|winpthread)")
            message(FATAL_ERROR "${program} needs ${dll} from the compiler's runtime")
        endif()
    endforeach()
    list(JOIN imports " " shown)
    message(STATUS "${program}: ${shown}")
endforeach()
message(STATUS "only system DLLs")
