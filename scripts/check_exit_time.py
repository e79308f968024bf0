#!/usr/bin/env python3
"""A compiler launcher that fails a compile where clang finds a library object destroyed at exit.

    check_exit_time.py LIBRARIES_FILE [--] COMPILER ARGS...

Runs the compiler (clang) with -Wexit-time-destructors added, as a warning even where -Werror
holds, and fails when one of these warnings is located in a library's file: a file below one
of the directories that LIBRARIES_FILE lists, one absolute path a line (the build writes it,
CMakeLists.txt). Such an object would be destroyed at exit while a caller's static object
made before it may still use it in its own destructor (docs/contributing.md, "Static state").
The warning finds every declaration that needs a destructor at exit: at namespace scope, in a
function, in a class, and in a template wherever the compile instantiates it, so the compiles
of the tests check the header templates too. The same warning located in any other file (a
test, a benchmark) is dropped from the output and does not fail the compile.

On a failure the compiler's output file (-o) is removed, so that an incremental build
compiles the file again and fails again until the declaration is fixed.

    check_exit_time.py --self-test COMPILER

checks the launcher on its fixture, tests/check_exit_time/: the compile of caller/Caller.cpp
must fail, remove its output, report every declaration of library/Statics.hpp marked "found"
(at namespace scope, in a function, in a template, thread-local), none marked "kept" (held in
base::NoDestroy, needing no destructor, or an intended exception) and not the caller's own."""
import os
import re
import subprocess
import sys
import tempfile

FLAGS = ["-Wexit-time-destructors", "-Wno-error=exit-time-destructors"]
TAG = "[-Wexit-time-destructors]"
# The first line of a diagnostic: "path:line:col: warning: text [-Wflag]".
HEAD = re.compile(r"^(.+?):(\d+):(\d+): (warning|error|fatal error|remark): ")
INCLUDED = re.compile(r"^In (file included|module '[^']*' imported) from ")
SUMMARY = re.compile(r"^\d+ (warning|error)s? (and \d+ errors? )?generated\.$")


def library_dirs(listing):
    with open(listing, encoding="utf-8") as fh:
        return [os.path.realpath(line.strip()) for line in fh if line.strip()]


def in_library(path, dirs):
    path = os.path.realpath(path)
    return any(path == d or path.startswith(d + os.sep) for d in dirs)


def split_diagnostics(text):
    """Groups the compiler's output lines: each group is one diagnostic with the include lines
    before it and the source, caret and notes after it. Lines before the first diagnostic and
    summary lines form groups of their own with no head."""
    groups = []
    current = None  # [head match or None, lines]
    pending = []  # "In file included from" lines waiting for their diagnostic
    for line in text.splitlines(keepends=True):
        if INCLUDED.match(line):
            pending.append(line)
            continue
        head = HEAD.match(line)
        if head and not line[head.end(3):].startswith(" note:"):
            current = [head, pending + [line]]
            groups.append(current)
            pending = []
        elif SUMMARY.match(line.rstrip("\n")):
            groups.append([None, pending + [line]])
            current = None
            pending = []
        elif current is not None:
            current[1].extend(pending + [line])
            pending = []
        else:
            groups.append([None, pending + [line]])
            pending = []
    if pending:
        groups.append([None, pending])
    return groups


def output_file(args):
    for i, a in enumerate(args):
        if a == "-o" and i + 1 < len(args):
            return args[i + 1]
        if a.startswith("-o") and len(a) > 2:
            return a[2:]
    return None


def launch(listing, command):
    dirs = library_dirs(listing)
    run = subprocess.run(command + FLAGS, stderr=subprocess.PIPE, text=True, errors="replace")
    found = []
    kept = []
    dropped = False
    for head, lines in split_diagnostics(run.stderr):
        if head is not None and TAG in head.string:
            path = os.path.join(os.getcwd(), head.group(1))
            if not in_library(path, dirs):
                dropped = True
                continue
            found.append(f"{os.path.realpath(path)}:{head.group(2)}:{head.group(3)}")
        kept.append(lines)
    for lines in kept:
        if dropped and len(lines) == 1 and SUMMARY.match(lines[0].rstrip("\n")):
            continue  # counted the dropped warnings too
        sys.stderr.write("".join(lines))
    if run.returncode != 0:
        return run.returncode
    if found:
        sys.stderr.write(
            "error: an object of static storage duration in a library is destroyed at exit, "
            "while a caller's static object made before it may still use it: make it with "
            "base::NoDestroy (qxbase/NoDestroy.hpp), or mark an intended exception where it is "
            "declared (docs/contributing.md, \"Static state\"):\n")
        for f in found:
            sys.stderr.write(f"  {f}\n")
        out = output_file(command)
        if out and os.path.exists(out):
            os.remove(out)
        return 1
    return 0


def self_test(compiler):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    fixture = os.path.join(root, "tests", "check_exit_time")
    header = os.path.join(fixture, "library", "Statics.hpp")
    with open(header, encoding="utf-8") as fh:
        lines = list(enumerate(fh, 1))
    found = [n for n, line in lines if line.rstrip().endswith("// found")]
    kept = [n for n, line in lines if line.rstrip().endswith("// kept")]
    with tempfile.TemporaryDirectory() as tmp:
        listing = os.path.join(tmp, "libraries.txt")
        with open(listing, "w", encoding="utf-8") as fh:
            fh.write(os.path.join(fixture, "library") + "\n")
        out = os.path.join(tmp, "fixture.o")
        open(out, "w", encoding="utf-8").close()  # a stale object, which the failure removes
        command = [sys.executable, os.path.abspath(__file__), listing, "--", compiler,
                   "-std=c++20", "-Wall", "-Wextra", "-Werror", "-I" + root, "-I" + fixture,
                   "-c", os.path.join(fixture, "caller", "Caller.cpp"), "-o", out]
        run = subprocess.run(command, capture_output=True, text=True)
        left = os.path.exists(out)
    reported = set()
    for line in run.stderr.splitlines():
        m = HEAD.match(line)
        if m and TAG in line:
            reported.add((os.path.realpath(m.group(1)), int(m.group(2))))
    problems = []
    if not found or not kept:
        problems.append("the fixture marks no declaration found or kept")
    if run.returncode == 0:
        problems.append("the compile of the fixture did not fail")
    if left:
        problems.append("the output file of the failed compile was left")
    for n in found:
        if (os.path.realpath(header), n) not in reported:
            problems.append(f"not reported: library/Statics.hpp:{n}")
        if f"Statics.hpp:{n}:" not in run.stderr.split("error: an object")[-1]:
            problems.append(f"not listed in the failure: library/Statics.hpp:{n}")
    for n in kept:
        if (os.path.realpath(header), n) in reported:
            problems.append(f"reported, though marked as an intended exception: line {n}")
    if any(not path.startswith(os.path.join(fixture, "library") + os.sep)
           for path, _ in reported):
        problems.append("a warning located outside the library was shown")
    if problems:
        sys.stderr.write(run.stderr)
        for p in problems:
            print(f"check_exit_time self-test: {p}")
        return 1
    print(f"check_exit_time self-test: the {len(found)} library declarations reported, the "
          f"{len(kept)} kept ones and the caller's left out, the object removed")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--self-test":
        return self_test(argv[2])
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    command = argv[2:]
    if command and command[0] == "--":
        command = command[1:]
    return launch(argv[1], command)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
