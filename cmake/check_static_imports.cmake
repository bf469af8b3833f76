# SPDX-License-Identifier: MIT
# Fails when a Windows program needs a DLL of the compiler's runtime (libstdc++, libgcc,
# winpthread): the exes are to run alone, beside nothing but the system's own DLLs. The
# programs that are shipped (SHIPPED) import only DLLs that the loader always takes from the
# system (the KnownDLLs, and comctl32, which the program's manifest binds to the system's
# side-by-side assembly of the common controls), since every other name is looked for beside
# the program first, where another user may have planted one; the others are loaded from
# the system folder by hand.
#   cmake -DOBJDUMP=... -DPROGRAMS="a.exe;b.exe" -DSHIPPED="a.exe" -P check_static_imports.cmake
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST) in script mode
set(known_dlls kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll msvcrt.dll
    comctl32.dll)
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
        if(program IN_LIST SHIPPED AND NOT name IN_LIST known_dlls)
            message(FATAL_ERROR "${program} imports ${dll}, which the loader may take from "
                                "beside the program: load it with loadSystemLibrary")
        endif()
    endforeach()
    list(JOIN imports " " shown)
    message(STATUS "${program}: ${shown}")
endforeach()
message(STATUS "only system DLLs")
