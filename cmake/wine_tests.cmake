# SPDX-License-Identifier: MIT
# Test programs of the Windows build run under Wine (the toolchain files name
# tools/wine-run.sh as the emulator). Each program is one CTest test: starting a Wine
# process per case would cost more than the cases themselves.
#
#   sorvane_add_wine_test(TARGET [NAME test] [ARGS ...] [PROPERTIES name value ...])
#
# A Wine that cannot start an exe at all still exits 0, so the test passes only when
# GoogleTest says so, and fails on any failed case whatever the exit code.
function(sorvane_add_wine_test target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME" "ARGS;PROPERTIES")
    if(NOT arg_NAME)
        set(arg_NAME ${target})
    endif()
    add_test(NAME ${arg_NAME} COMMAND ${target} ${arg_ARGS})
    set_tests_properties(${arg_NAME} PROPERTIES
        PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ test"
        FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]"
        TIMEOUT 120
        ${arg_PROPERTIES})
endfunction()
