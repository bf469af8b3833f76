#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Sorvane and starts it as the current user. The build has a
# folder of its own, without the tests: tools/test-all.sh's build/ keeps its tests whichever
# of the two runs first.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh build
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_BUILD_TESTS=OFF
cmake --build build-run --target sorvane
exec ./build-run/app/linux/sorvane
