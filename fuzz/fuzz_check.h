// SPDX-License-Identifier: MIT
// What a fuzz target does when a property of its parser does not hold: it stops at once with
// the reason, so that libFuzzer keeps the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace sorvane::fuzz {

inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace sorvane::fuzz
