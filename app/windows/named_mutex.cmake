# SPDX-License-Identifier: MIT
# The single-instance mutexes on Windows. Included from the top level, so that
# app/windows/CMakeLists.txt stays the window code's own; the program links
# sorvane_win32_instance.
add_library(sorvane_win32_instance STATIC ${CMAKE_CURRENT_LIST_DIR}/named_mutex.cpp)
target_link_libraries(sorvane_win32_instance PUBLIC sorvane_app_core)
