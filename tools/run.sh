#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Sorvane and starts it as the current user.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_BUILD_TESTS=OFF
cmake --build build --target sorvane
exec ./build/app/linux/sorvane
