#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The dependency check's reading of shell scripts: which words are commands it must find a
package for, and which are data, comments, builtins or the script's own functions.

    command_words_test.py CHECK_DEPS_PY
"""
import importlib.util
import sys
import tempfile
import unittest

spec = importlib.util.spec_from_file_location("check_deps", sys.argv.pop(1))
check_deps = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_deps)

# script | the commands it runs, in order of first use
CASES = [
    ("cmake -S . -B build && ctest --test-dir build | tee log", ["cmake", "ctest", "tee"]),
    ("a=$(xdotool search --name x)\nb=\"$(trayer --edge top)\"", ["xdotool", "trayer"]),
    ("# Xvfb is started below\necho \"import and convert\"  # not these\nXvfb :1 &",
     ["Xvfb"]),
    ("[ $# -eq 2 ] || exit 2\nkill -HUP \"$pid\"; wait \"$pid\"\nprintf '%s\\n' top", []),
    ("fail() { echo \"$*\" >&2; exit 1; }\nfail \"no display\"", []),
    ("tools=(cmake file trayer)\nfor tool in cpack dpkg-deb; do command -v \"$tool\"; done",
     []),
    ("case $1 in\nbuild) make ;;\nfile | test) cmp a b ;;\nesac", ["make", "cmp"]),
    ("env -u DISPLAY HOME=/tmp xdotool key a\nnice -n 10 timeout 5 qemu-system-x86_64 -m 64",
     ["xdotool", "qemu-system-x86_64"]),
    ("\"${as_user[@]}\" xdotool search\n\"$probe\" grab 1", ["xdotool", "grab"]),
    ("sh -c 'udevadm info /dev/null'\nfind . -name x | xargs -n1 clang-format",
     ["sh", "udevadm", "find", "clang-format"]),
    ("cat >x <<EOF\ninstall convert\nEOF\nsort x", ["cat", "sort"]),
    ("VAR=1 LANG=C od -An x\ncp a \\\n   b", ["od", "cp"]),
]


class CommandWords(unittest.TestCase):
    def test_commands_of_each_script(self):
        for script, expected in CASES:
            with self.subTest(script=script):
                functions = {"fail"}
                words = check_deps.command_words(script, functions)
                self.assertEqual(list(dict.fromkeys(words)), expected)

    def test_a_script_file_runs_its_interpreter_and_not_its_comments(self):
        with tempfile.NamedTemporaryFile("w", suffix=".sh") as script:
            script.write("#!/bin/sh\n# Don't sort here: it's done below\ncmp a b\n")
            script.flush()
            needs = check_deps.needs_from_script(script.name, "x.sh", "test")
        self.assertEqual([n.path for n in needs], ["/bin/sh", check_deps.find_program("cmp")])
        self.assertTrue(all(n.level == "test" and n.who == "x.sh" for n in needs))


if __name__ == "__main__":
    unittest.main()
