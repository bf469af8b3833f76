#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static analysis beyond the compiler: shellcheck (warnings and errors) on every shell script
# of the tree, and clang-tidy (.clang-tidy says which checks and why) on every C++ file that
# the Linux build compiles. Fails on any finding.
#
#   tools/static-analysis.sh [BUILD_DIR]      default: build (configured if it is not)
#
# JOBS sets how many files are analysed at once (default: the number of cores). The files
# come from the tree itself, not from a list kept here, so a new folder is covered at once.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
jobs=${JOBS:-$(nproc)}

# Every file of the tree outside the build trees and git's own folder, NUL-separated.
tree_files() {
    find . \( -path './build*' -o -path ./.git \) -prune -o -type f -print0
}

# Shell scripts: by their name or by their first line.
scripts=()
while IFS= read -r -d '' file; do
    case "$file" in
        *.sh) scripts+=("$file") ;;
        *) head -n1 "$file" 2>/dev/null | grep -Eq '^#!.*(/|env )(ba)?sh( |$)' &&
            scripts+=("$file") ;;
    esac
done < <(tree_files)
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck -S warning -x "${scripts[@]}"

if [ ! -f "$build/compile_commands.json" ]; then
    cmake -S . -B "$build" -G Ninja -DSORVANE_WERROR=ON >/dev/null
fi
# Headers are reported when they are ours: those under the tree's own folders, not the
# build trees' generated ones (moc) nor the system's.
folders=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name 'build*' -printf '%f|')
header_filter="^$root/(${folders%|})/"
# The build's generated sources (moc, resources) are Qt's, not ours.
mapfile -t sources < <(python3 - "$build/compile_commands.json" "$root" <<'EOF'
import json, os, re, sys
root = sys.argv[2]
generated = re.compile(re.escape(root) + r"/build[^/]*/")
files = {os.path.normpath(os.path.join(e["directory"], e["file"]))
         for e in json.load(open(sys.argv[1]))}
print("\n".join(sorted(f for f in files
                       if f.startswith(root + "/") and not generated.match(f))))
EOF
)
echo "clang-tidy: ${#sources[@]} files, $jobs at a time"
# clang-tidy counts the warnings it did not show (system headers, checks left out) on every
# file; only its findings are worth reading.
set +e
printf '%s\0' "${sources[@]}" |
    xargs -0 -n1 -P "$jobs" clang-tidy -p "$build" --quiet "--header-filter=$header_filter" 2>&1 |
    grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
status=${PIPESTATUS[1]}
set -e
if [ "$status" -ne 0 ]; then
    echo "static analysis: clang-tidy found the above" >&2
    exit 1
fi
echo "static analysis: clean"
