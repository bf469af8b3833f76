#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that tools/deps.sh installs every Debian package that the build, the tests and the
package check take files from.

A package that only happens to be installed on the machine that builds would let the build
and the tests pass there and fail on a fresh machine. So this looks at what a finished build
really used, finds the package of each file, and checks that the package is one that
`tools/deps.sh MODE` installs, or one that such a package pulls in as a hard dependency
(Depends or Pre-Depends), or part of every Debian system (Essential or Priority required, as
in a minimal debootstrap). What it looks at:

  - the build's commands (ninja): compilers, Qt's code generators, libraries linked;
  - every header the compiler read (ninja's deps log);
  - the build's CMake cache: CMake package configs found (*_DIR), pkg-config modules
    required by pkg_check_modules, programs found with find_program;
  - the shared libraries that the built programs load (readelf, ldconfig);
  - the programs that the repository's shell scripts run, and those that test sources start
    by name (QProcess, exec*, std::system with a string literal);
  - what tools/system-needs.txt declares: files read or programs started in ways none of the
    above can see (plugins Qt loads, system files a test reads).

What tools/run.sh builds (the program, --program) must come from `deps.sh build` alone; the
tests may use `deps.sh test`, and .ci/install-check.sh `deps.sh package`.

    check-deps.py BUILD_DIR [--deps FILE] [--needs FILE] [--source DIR] [--program TARGET]

Exit code 0 when every package is covered, 1 when one is not (the message names the file, who
needs it, its package and the list to add it to), 2 on wrong use.
"""

import argparse
import functools
import glob
import os
import re
import shlex
import subprocess
import sys
from collections import defaultdict

LEVELS = ("build", "test", "package")
LIST_NAMES = {
    "build": "build_packages",
    "test": "test_packages",
    "package": "package_check_packages",
}
# Where a fresh machine's shell finds programs. /usr/local is empty there, so what a package
# installed comes first; a program found only in /usr/local is reported as from no package.
# Tools in a home folder (pyenv, cargo) are never on a fresh machine's PATH.
SYSTEM_PATH = ["/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"]
# Shell keywords: the next word is still a command. Builtins: never a program, even where a
# file of the same name exists, and their arguments are not commands.
SHELL_KEYWORDS = set("! { } if then else elif fi do done while until time".split())
SHELL_BUILTINS = set(
    """
    [ [[ ]] : . alias bg bind break builtin caller cd compgen complete compopt continue
    declare dirs disown echo enable eval exit export false fc fg getopts hash help history
    jobs kill let local logout mapfile popd printf pushd pwd read readarray readonly return
    set shift shopt source suspend test times trap true type typeset ulimit umask unalias
    unset wait
    """.split()
)
# Commands that run the command that follows their options.
WRAPPERS = {"exec", "command", "env", "nice", "nohup", "timeout", "xargs", "sudo"}
SEPARATOR_CHARS = set(";&|()\n")


def fail_usage(message):
    print(f"check-deps: {message}", file=sys.stderr)
    sys.exit(2)


class Need:
    """One file from the system that something here uses."""

    def __init__(self, level, path, who, what):
        self.level = level  # build, test or package
        self.path = path  # absolute path of the file used
        self.who = who  # the repository file or build step that uses it
        self.what = what  # how it is used: "runs", "includes", "links", ...


# --- Debian's view: installed packages, their dependencies and files -------------------------


def strip_arch(name):
    return name.split(":", 1)[0]


def parse_relations(field):
    """Depends-style field -> list of alternative groups, each a list of package names."""
    groups = []
    for group in field.split(","):
        names = []
        for alternative in group.split("|"):
            words = alternative.split()
            if words:
                names.append(strip_arch(words[0]))
        if names:
            groups.append(names)
    return groups


class PackageDatabase:
    def __init__(self):
        fmt = (
            "${binary:Package}\t${db:Status-Abbrev}\t${Essential}\t${Priority}\t"
            "${Provides}\t${Pre-Depends}\t${Depends}\n"
        )
        out = subprocess.run(
            ["dpkg-query", "-W", "-f", fmt], check=True, capture_output=True, text=True
        ).stdout
        self.depends = {}
        self.providers = defaultdict(set)
        self.base = set()
        for line in out.splitlines():
            fields = line.split("\t")
            if len(fields) != 7 or not fields[1].startswith("ii"):
                continue
            name = strip_arch(fields[0])
            self.depends[name] = parse_relations(fields[5]) + parse_relations(fields[6])
            for group in parse_relations(fields[4]):
                self.providers[group[0]].add(name)
            if fields[2] == "yes" or fields[3] == "required":
                self.base.add(name)
        # Every debootstrap has apt, whatever its priority.
        self.base.add("apt")

    def installed(self, name):
        return name in self.depends

    def _resolve(self, group):
        """The installed packages that satisfy one alternative group: the first alternative
        that is installed (or provided), as apt on a fresh machine takes the first one too."""
        for name in group:
            if name in self.depends:
                return {name}
            if self.providers.get(name):
                return set(self.providers[name])
        return set()

    def closure(self, roots):
        seen = set()
        todo = [r for r in roots if r in self.depends]
        while todo:
            name = todo.pop()
            if name in seen:
                continue
            seen.add(name)
            for group in self.depends.get(name, []):
                todo.extend(self._resolve(group) - seen)
        return seen | set(roots)

    @staticmethod
    def _candidates(path):
        """The names dpkg may know a file by: as found, with links (alternatives) followed,
        and on Debian's merged /usr, /bin/x for /usr/bin/x and the other way round."""
        candidates = [path, os.path.realpath(path)]
        for p in list(candidates):
            if re.match(r"/usr/(s?bin|lib\w*)/", p):
                candidates.append(p[len("/usr") :])
            elif re.match(r"/(s?bin|lib\w*)/", p):
                candidates.append("/usr" + p)
        return candidates

    def find_owners(self, paths):
        """path -> the packages it comes from, for the given paths. Reads dpkg's file lists
        once, which is much quicker than a dpkg -S for each file."""
        wanted = {c: path for path in paths for c in self._candidates(path)}
        found = defaultdict(set)
        for listing in glob.glob("/var/lib/dpkg/info/*.list"):
            package = strip_arch(os.path.basename(listing)[: -len(".list")])
            with open(listing, encoding="utf-8", errors="replace") as f:
                for line in f:
                    name = line.rstrip("\n")
                    if name in wanted:
                        found[name].add(package)
        owners = {}
        for path in paths:
            owners[path] = next((found[c] for c in self._candidates(path) if c in found), set())
        return owners


# --- What the build used -------------------------------------------------------------------


@functools.lru_cache(maxsize=None)
def is_system_file(path, source, build):
    """A file of the machine's, as opposed to one of the repository or the build."""
    if not path.startswith("/") or not os.path.isfile(path):
        return False
    real = os.path.realpath(path)
    return not any(real == d or real.startswith(d + os.sep) for d in (source, build))


def source_of_object(obj):
    """app/linux/CMakeFiles/sorvane.dir/main.cpp.o -> app/linux/main.cpp"""
    m = re.match(r"(.*?)CMakeFiles/[^/]+\.dir/(.*)\.o$", obj)
    return (m.group(1) + m.group(2)) if m else obj


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def ninja(build, *args):
    return run(["ninja", "-C", build, *args])


def needs_from_ninja(build, source, program):
    needs = []
    program_inputs = set(ninja(build, "-t", "inputs", program).split()) if program else set()

    def level_of(output):
        return "build" if output in program_inputs else "test"

    # Headers, from the deps log; since CMake 3.31 it holds the libraries each link step read
    # as well.
    level = who = what = None
    for line in ninja(build, "-t", "deps").splitlines():
        if line and not line.startswith(" "):
            obj = line.split(":", 1)[0]
            level, who = level_of(obj), source_of_object(obj)
            what = "includes" if obj.endswith(".o") else "links"
        elif line.strip() and who:
            path = line.strip()
            if is_system_file(path, source, build):
                needs.append(Need(level, path, who, what))

    # Absolute paths in the commands: compilers, generators, libraries and archives linked.
    for level, targets in (("build", [program]), ("test", [])):
        if level == "build" and not program:
            continue
        for command in ninja(build, "-t", "commands", *targets).splitlines():
            for word in re.findall(r"(?<![\w.-])/[^\s\"';:=]+", command):
                if is_system_file(word, source, build):
                    needs.append(Need(level, word, "a build command (ninja -t commands)", "uses"))
    return needs


def needs_from_cache(build, source):
    needs = []
    cache = os.path.join(build, "CMakeCache.txt")
    with open(cache, encoding="utf-8") as f:
        entries = re.findall(r"^([^#/\s][^:\n]*):(\w+)=(.*)$", f.read(), re.M)
    for name, kind, value in entries:
        # The compiler set-up is what tools/run.sh needs too.
        level = "build" if name.startswith(("CMAKE_", "PKG_CONFIG")) else "test"
        if name.endswith("_COMPILER_LAUNCHER"):
            continue  # a developer's own speed-up (ccache), not the project's
        if kind == "FILEPATH" and is_system_file(value, source, build):
            # find_program results; libraries and headers found but never used are left to
            # the build's commands and the deps log, which record what was really used.
            if os.access(value, os.X_OK) and not re.search(r"\.so(\.|$)|\.a$", value):
                needs.append(Need(level, value, f"the build's CMake cache ({name})", "runs"))
        elif kind == "PATH" and name.endswith("_DIR") and os.path.isdir(value):
            configs = sorted(
                glob.glob(os.path.join(value, "*Config.cmake"))
                + glob.glob(os.path.join(value, "*-config.cmake"))
            )
            for config in configs[:1]:
                if is_system_file(config, source, build):
                    needs.append(Need(level, config, f"find_package ({name})", "reads"))
        elif kind == "INTERNAL" and name.startswith("__pkg_config_arguments_"):
            words = value.split(";")
            if "REQUIRED" not in words:
                continue  # an optional look-up that finds nothing does not break the build
            prefix = name[len("__pkg_config_arguments_") :]
            for module in words:
                if module in ("REQUIRED", "QUIET", "IMPORTED_TARGET", "GLOBAL", "NO_CMAKE_PATH",
                              "NO_CMAKE_ENVIRONMENT_PATH"):
                    continue
                module = re.split(r"[<>=]", module)[0]
                pc = subprocess.run(
                    ["pkg-config", "--path", module], capture_output=True, text=True
                ).stdout.strip()
                if pc:
                    needs.append(
                        Need(level, pc, f"pkg_check_modules({prefix}) for {module}", "reads")
                    )
    return needs


def elf_files(build):
    for root, dirs, files in os.walk(build):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        for name in files:
            path = os.path.join(root, name)
            if os.path.islink(path) or not os.access(path, os.X_OK):
                continue
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    yield path


def needs_from_libraries(build, program):
    """The shared libraries the built programs ask for (their NEEDED entries), found where the
    dynamic loader finds them (ldconfig's cache). Libraries that those load in turn come with
    their packages' own dependencies."""
    needs = []
    binaries = sorted(elf_files(build))
    if not binaries:
        return needs
    cache = {}
    for m in re.finditer(r"^\s+(\S+) \(([^)]*)\) => (\S+)$", run(["ldconfig", "-p"]), re.M):
        cache.setdefault(m.group(1), []).append((m.group(2), m.group(3)))
    # Our programs are built for the machine's own kind: libc's first entry tells which.
    kind = cache.get("libc.so.6", [("", "")])[0][0]
    current = None
    for line in run(["readelf", "-d", *binaries]).splitlines():
        if line.startswith("File: "):
            current = line[len("File: ") :]
            continue
        m = re.search(r"\(NEEDED\).*\[(.+)\]", line)
        if not m or not current or m.group(1) not in cache:
            continue
        entries = cache[m.group(1)]
        path = next((p for k, p in entries if k == kind), entries[0][1])
        level = "build" if os.path.basename(current) == program else "test"
        needs.append(Need(level, path, f"{os.path.relpath(current, build)} (built)", "loads"))
    return needs


def needs_from_ctest(build, source):
    """Programs outside the repository and the build that tests start directly."""
    needs = []
    for testfile in glob.glob(os.path.join(build, "**", "CTestTestfile.cmake"), recursive=True):
        with open(testfile, encoding="utf-8") as f:
            for name, command in re.findall(r'add_test\(\[=\[(.*?)\]=\] "([^"]+)"', f.read()):
                if is_system_file(command, source, build):
                    needs.append(Need("test", command, f"ctest test {name}", "runs"))
    return needs


# --- What the scripts and test sources run -------------------------------------------------


def find_program(name):
    """The program's path as a fresh machine's shell would find it, or None."""
    for folder in SYSTEM_PATH:
        path = os.path.join(folder, name)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    return None


def strip_comments_and_heredocs(text):
    """Drops comments (a # that starts a word, outside quotes) and here-document bodies, so
    that their words are not taken for commands."""
    out = []
    i, n = 0, len(text)
    quote = None
    heredoc_ends = []
    while i < n:
        c = text[i]
        if quote == "'":
            out.append(c)
            if c == "'":
                quote = None
        elif c == "\\" and i + 1 < n:
            out.append(text[i : i + 2])
            i += 1
        elif quote == '"':
            out.append(c)
            if c == '"':
                quote = None
        elif c in "'\"":
            quote = c
            out.append(c)
        elif c == "#" and (not out or out[-1][-1:] in " \t\n;|&("):
            while i < n and text[i] != "\n":
                i += 1
            continue
        elif c == "<" and text.startswith("<<", i) and not text.startswith("<<<", i):
            m = re.match(r"<<-?\s*['\"]?(\w+)['\"]?", text[i:])
            if m:
                heredoc_ends.append(m.group(1))
                out.append(" ")
                i += m.end()
                continue
            out.append(c)
        elif c == "\n" and heredoc_ends:
            out.append(c)
            # Skip the bodies of the here-documents that started on this line.
            for end in heredoc_ends:
                while i < n:
                    j = text.find("\n", i + 1)
                    j = n if j < 0 else j
                    line = text[i + 1 : j]
                    i = j
                    if line.strip() == end:
                        break
            heredoc_ends = []
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


def shell_tokens(text, whole=True):
    """Words and operators (newlines included), quotes taken off."""
    if whole:
        text = strip_comments_and_heredocs(text.replace("\\\n", " "))
    lexer = shlex.shlex(text, posix=True, punctuation_chars="();<>|&\n")
    lexer.whitespace = " \t\r"
    lexer.whitespace_split = True
    lexer.commenters = ""
    try:
        return list(lexer)
    except ValueError:
        if not whole:
            return []
        # A quote this reading gets wrong: line by line, the other lines still count.
        return [t for line in text.split("\n") for t in shell_tokens(line, False) + ["\n"]]


def command_words(text, functions):
    """The words of a shell script that stand where a command is run. A reading of the shell's
    grammar that is good enough for scripts as they are written here, not a parser."""
    tokens = shell_tokens(text)
    words = []
    at_command = True  # the next word is a command
    skip_until = None  # passes over words up to a token: for-lists, case patterns, arrays
    case_state = None  # "word" before a case's "in", "pattern" while reading a pattern
    wrapper = None  # env, nice, xargs, ...: the command comes after their options
    skip_next = False  # the value of a wrapper's option
    after_variable = False  # the command was a variable ("${sudo[@]}" apt-get ...)
    redirect_target = False  # the next word is the file of a redirection
    for index, token in enumerate(tokens):
        if "$(" in token:
            inner = token.split("$(", 1)[1].rsplit(")", 1)[0]
            words.extend(command_words(inner, functions))
        if case_state == "word":
            case_state = "pattern" if token == "in" else "word"
            continue
        if case_state == "pattern" and token != "esac":
            if ")" in token:
                case_state = None
                at_command = True
            continue
        if skip_until:
            if skip_until(token):
                skip_until = None
                at_command = True
            continue
        if redirect_target:
            redirect_target = False
            continue
        if all(ch in SEPARATOR_CHARS | set("<>") for ch in token):
            if ("<" in token or ">" in token) and "(" not in token:
                redirect_target = True  # the file after >, >&, <, 2>> ...
                continue
            if ";;" in token:
                case_state = "pattern"
            at_command = any(ch in SEPARATOR_CHARS for ch in token)
            wrapper, skip_next, after_variable = None, False, False
            continue
        if after_variable:
            after_variable = False
            if re.fullmatch(r"[A-Za-z][\w.+-]*", token):
                words.append(token)
            continue
        if not at_command:
            continue
        if skip_next:
            skip_next = False
            continue
        if token == "esac":
            case_state = None
            continue
        if wrapper and (token.startswith("-") or re.fullmatch(r"[\d.]+[smhd]?", token)):
            skip_next = token in ("-u", "-n", "-s", "-k", "-I", "-P")
            continue
        if re.fullmatch(r"\w+(\[.*\])?\+?=.*", token):
            if token.endswith("=") and tokens[index + 1 : index + 2] and tokens[index + 1].startswith("("):
                skip_until = lambda t: ")" in t  # an array's words are data
            continue
        if token in ("for", "select"):
            skip_until = lambda t: t == "do"
            continue
        if token == "case":
            case_state = "word"
            continue
        if token in WRAPPERS:
            wrapper = token
            continue
        if token in SHELL_KEYWORDS:
            continue
        at_command, wrapper = False, None
        if token in SHELL_BUILTINS:
            continue
        if token.startswith("$"):
            after_variable = True
            continue
        if "$" in token or token in functions:
            continue
        words.append(token)
        # `sh -c '...'` and `bash -c '...'`: the script in the string.
        if token in ("sh", "bash") and tokens[index + 1 : index + 2] == ["-c"]:
            words.extend(command_words(tokens[index + 2] if index + 2 < len(tokens) else "", functions))
    return words


def shell_scripts(source):
    try:
        files = subprocess.run(
            ["git", "-C", source, "ls-files"], check=True, capture_output=True, text=True
        ).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        files = [
            os.path.relpath(os.path.join(root, f), source)
            for root, dirs, names in os.walk(source)
            for f in names
            if not any(p.startswith(("build", ".git")) for p in os.path.relpath(root, source).split(os.sep))
        ]
    for rel in sorted(files):
        path = os.path.join(source, rel)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            head = f.read(64)
        if rel.endswith(".sh") or re.match(rb"#!\s*(/usr)?/bin/(env\s+)?(ba)?sh\b", head):
            yield rel


def needs_from_script(path, who, level):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    needs = []
    shebang = re.match(r"#![ \t]*(\S+)(?:[ \t]+(\S+))?", text)
    if shebang:
        interpreter = shebang.group(1)
        if os.path.basename(interpreter) == "env" and shebang.group(2):
            interpreter = shebang.group(2)
        text = text[shebang.end() :]
    else:
        interpreter = None
    functions = set(re.findall(r"^\s*(?:function\s+)?([\w-]+)\s*\(\)", text, re.M))
    words = command_words(text, functions)
    if interpreter:
        words.insert(0, interpreter)
    seen = set()
    for word in words:
        if word in seen or word in SHELL_BUILTINS:
            continue
        seen.add(word)
        if word.startswith("/"):
            if os.path.isfile(word):
                needs.append(Need(level, word, who, "runs"))
            continue
        if "/" in word or not re.fullmatch(r"[\w.+-]+", word):
            continue
        program = find_program(word)
        if program:
            needs.append(Need(level, program, who, "runs"))
    return needs


# Calls that start a program named by their first argument, and calls that run a shell command.
PROGRAM_CALLS = r"(?:setProgram|execute|start|startDetached|findOnPath|execlp|execvp|posix_spawnp)"
SHELL_CALLS = r"(?:system|popen)"


def needs_from_test_sources(source):
    """Programs that test sources start by name: QProcess("trayer"), findOnPath("Xvfb"),
    std::system("setxkbmap ...")."""
    needs = []
    for root, dirs, files in os.walk(os.path.join(source, "tests")):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            literal = r'\(\s*(?:QStringLiteral\(\s*|QLatin1String\(\s*)?"((?:[^"\\]|\\.)*)"'
            words = [m.split()[0] for m in re.findall(PROGRAM_CALLS + literal, text) if m.split()]
            for command in re.findall(SHELL_CALLS + literal, text):
                words += command_words(command, set())
            for word in sorted(set(words) - SHELL_BUILTINS - SHELL_KEYWORDS):
                program = find_program(word)
                if program:
                    needs.append(Need("test", program, os.path.relpath(path, source), "starts"))
    return needs


# --- The declared needs ----------------------------------------------------------------------


def read_declared(needs_file, source):
    """tools/system-needs.txt: LEVELS KIND WHAT WHO..., where LEVELS is build, test or package
    (or several, joined by commas) and KIND is program (a name on PATH), file (an absolute
    path, may be a glob) or script (a shell script to read like the repository's own; level
    "none" leaves a script of the repository out)."""
    declared, script_levels, problems = [], {}, []
    with open(needs_file, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            where = f"{os.path.relpath(needs_file, source)}:{number}"
            if len(words) < 3 or words[1] not in ("program", "file", "script"):
                problems.append(f"{where}: expected LEVELS program|file|script WHAT [WHO]")
                continue
            levels = words[0].split(",")
            kind, what = words[1], words[2]
            who = " ".join(words[3:]) or where
            if any(level not in LEVELS + ("none",) for level in levels):
                problems.append(f"{where}: unknown level {words[0]}")
                continue
            if kind == "script":
                script_levels[what] = [level for level in levels if level != "none"]
                continue
            if kind == "program":
                paths = [find_program(what)] if find_program(what) else []
            else:
                paths = sorted(p for p in glob.glob(what) if os.path.isfile(p))
            if not paths:
                declared.append((levels, None, what, who, kind))
            for path in paths:
                declared.append((levels, path, what, who, kind))
    return declared, script_levels, problems


# --- Putting it together ---------------------------------------------------------------------


def listed_packages(deps):
    lists = {}
    for level in LEVELS:
        result = subprocess.run(["bash", deps, "list", level], capture_output=True, text=True)
        if result.returncode != 0:
            fail_usage(f"{deps} list {level} failed: {result.stderr.strip()}")
        # A package of another architecture ("wine32:i386") is known by its name alone, as
        # the package database keeps it.
        lists[level] = {strip_arch(name) for name in result.stdout.split()}
    return lists


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="a finished Ninja build folder")
    here = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    parser.add_argument("--source", default=here, help="the repository (default: this one)")
    parser.add_argument("--deps", help="the installer whose lists are checked (tools/deps.sh)")
    parser.add_argument("--needs", help="the declared needs (tools/system-needs.txt)")
    parser.add_argument("--program", default="sorvane", help="the target tools/run.sh builds")
    args = parser.parse_args()
    source = os.path.realpath(args.source)
    build = os.path.realpath(args.build)
    deps = args.deps or os.path.join(source, "tools", "deps.sh")
    needs_file = args.needs or os.path.join(source, "tools", "system-needs.txt")
    for path in (os.path.join(build, "CMakeCache.txt"), os.path.join(build, "build.ninja"),
                 deps, needs_file):
        if not os.path.isfile(path):
            fail_usage(f"{path} not found (the build folder must be a finished Ninja build)")

    db = PackageDatabase()
    lists = listed_packages(deps)
    problems = []
    for level in ("build", "test"):
        for package in sorted(lists[level]):
            if not db.installed(package):
                problems.append(
                    f"{package} is listed in {deps} but not installed, so what it brings in "
                    f"cannot be known: run tools/deps.sh {level} first"
                )
    if problems:
        print("check-deps: FAIL\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    covered = {level: db.closure(lists[level] | db.base) for level in LEVELS}
    if lists["package"] - lists["build"] and not all(db.installed(p) for p in lists["package"]):
        print("check-deps: note: not every package of `deps.sh package` is installed here; "
              ".ci/install-check.sh installs them")

    needs = []
    needs += needs_from_ninja(build, source, args.program)
    needs += needs_from_cache(build, source)
    needs += needs_from_libraries(build, args.program)
    needs += needs_from_ctest(build, source)
    needs += needs_from_test_sources(source)

    declared, script_levels, problems = read_declared(needs_file, source)
    exempt = set()
    for levels, path, what, who, kind in declared:
        if levels == ["none"]:
            exempt.add(path)
            continue
        if path is None:
            if "package" in levels and len(levels) == 1:
                continue  # installed by install-check.sh itself, maybe not yet here
            problems.append(
                f"{who} needs the {kind} {what} (declared in {os.path.relpath(needs_file, source)}),"
                " which is not on this machine: install its package and add it to tools/deps.sh"
            )
            continue
        for level in levels:
            needs.append(Need(level, path, who, "uses"))
    scripts = {rel: ["test"] for rel in shell_scripts(source)}
    scripts.update(script_levels)
    for rel, levels in sorted(scripts.items()):
        path = os.path.normpath(os.path.join(source, rel))
        if not os.path.isfile(path):
            continue  # the USB lab lives beside the repository and may be absent
        for level in levels:
            needs += needs_from_script(path, rel, level)

    # Which package each file comes from, and whether that package is covered.
    missing = defaultdict(list)  # (level, package) -> [needs]
    needs = [need for need in needs if need.path not in exempt]
    owners_of = db.find_owners({need.path for need in needs})
    for need in needs:
        owners = owners_of[need.path]
        if not owners:
            problems.append(
                f"{need.who}: {need.what} {need.path}, which no Debian package installed: it "
                "will not be on a fresh machine"
            )
        elif not owners & covered[need.level]:
            for owner in sorted(owners)[:1]:
                missing[(need.level, owner)].append(need)

    report = []
    for level in LEVELS:
        packages = sorted(p for (lv, p) in missing if lv == level)
        # A package that another missing one pulls in is covered once that one is added.
        for package in packages:
            others = db.closure(set(packages) - {package})
            if package in others:
                continue
            users = missing[(level, package)]
            shown = {}
            for need in users:
                shown.setdefault((need.who, need.path), need)
            lines = [f"{n.who}: {n.what} {n.path}" for n in list(shown.values())[:3]]
            if len(shown) > 3:
                lines.append(f"... and {len(shown) - 3} more")
            also = sorted(p for p in packages if p != package and p in db.closure({package}))
            also_text = f" (it brings in {', '.join(also)} too)" if also else ""
            report.append(
                f"package {package} is used but `tools/deps.sh {level}` does not install it:\n"
                + "".join(f"      {line}\n" for line in lines)
                + f"    -> add {package} to {LIST_NAMES[level]} in tools/deps.sh{also_text}"
            )
    if problems or report:
        print("check-deps: FAIL", file=sys.stderr)
        for line in problems + report:
            print("  " + line, file=sys.stderr)
        return 1
    print(
        f"check-deps: {len(needs)} uses of {len({n.path for n in needs})} system files "
        f"checked: every one comes from a package that tools/deps.sh installs"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
