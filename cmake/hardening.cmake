# SPDX-License-Identifier: MIT
# Debian's hardening flags (those dpkg-buildflags gives): fortified libc calls, a stack
# protector, a read-only relocation table bound at start, and a position-independent
# executable. They are on by default for the optimised builds (_FORTIFY_SOURCE does nothing
# without optimisation), and each only where this compiler and linker take it. The sanitizer
# and fuzzing builds bring their own instrumentation and go without. The Windows build takes
# the stack protector and _FORTIFY_SOURCE (mingw-w64 links a static libssp); RELRO and PIE are
# ELF's and do not apply there.
option(SORVANE_HARDENING "Build optimised builds with Debian's hardening flags" ON)

set(sorvane_optimised_types Release RelWithDebInfo MinSizeRel)
if(NOT SORVANE_HARDENING OR SORVANE_SANITIZE OR SORVANE_FUZZ
   OR NOT CMAKE_BUILD_TYPE IN_LIST sorvane_optimised_types)
    return()
endif()

include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

set(sorvane_probe "#include <cstring>
int main(int argc, char**) { char b[8]; std::memset(b, argc, sizeof b); return b[3]; }")
# A flag counts only if the probe builds without a warning: the real build may use -Werror.
function(sorvane_add_compile_flag name flag)
    set(CMAKE_REQUIRED_FLAGS "${flag} -O2 -Werror")
    check_cxx_source_compiles("${sorvane_probe}" ${name})
    if(${name})
        add_compile_options(${flag})
    endif()
endfunction()

# glibc's headers may define _FORTIFY_SOURCE already (some compilers do by default): only a
# build where they do not gets it from here, so that it is not defined twice.
set(CMAKE_REQUIRED_FLAGS "-O2")
check_cxx_source_compiles("#include <cstring>
#ifdef _FORTIFY_SOURCE
#error already fortified
#endif
int main() { return 0; }" SORVANE_FORTIFY_UNSET)
unset(CMAKE_REQUIRED_FLAGS)
if(SORVANE_FORTIFY_UNSET)
    sorvane_add_compile_flag(SORVANE_HAS_FORTIFY "-D_FORTIFY_SOURCE=2")
endif()
sorvane_add_compile_flag(SORVANE_HAS_STACK_PROTECTOR "-fstack-protector-strong")
if(SORVANE_HAS_STACK_PROTECTOR)
    # mingw-w64 keeps the protector's (and the fortified calls') code in libssp, which the
    # linker only takes when the flag is given at link time too.
    add_link_options(-fstack-protector-strong)
endif()

check_linker_flag(CXX "-Wl,-z,relro" SORVANE_HAS_RELRO)
check_linker_flag(CXX "-Wl,-z,now" SORVANE_HAS_BIND_NOW)
if(SORVANE_HAS_RELRO AND SORVANE_HAS_BIND_NOW)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
check_pie_supported(LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
