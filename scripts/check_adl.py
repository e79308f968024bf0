#!/usr/bin/env python3
"""Fails when a library template calls a function by an unqualified name that is looked up by
argument.

Inside a template, an unqualified call whose arguments depend on a template parameter is also
looked up in the namespaces of the caller's types: a function of the caller's (a `hash`, `show`,
`size` or `toList` of its own, or a generic helper) can then answer the call, or make it
ambiguous. Library templates therefore call their own helpers qualified (`base::hash(k)`,
`Internal::asLeaf(t)`) and reach a caller's type only through the interface tables it
specialises and its operators.

clang parses every public header in one translation unit and dumps its syntax tree; each
unqualified dependent call appears there as an UnresolvedLookupExpr marked (ADL). The script
lists those that stand in the project's headers, less the operators (equality, ordering and the
others are found by argument on purpose: they are the caller's type's own interface) and the
calls named in ALLOWED below.

Usage: python3 scripts/check_adl.py [clang++]   (default: clang++-16, else clang++)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# qxbase and every deliverable the top-level CMakeLists.txt declares.
with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
    LIBRARIES = ["qxbase"] + re.findall(r"^qx_deliverable\((\w+)", cmake.read(), re.MULTILINE)

# Calls that are looked up by argument on purpose, with the reason. (file, function name).
ALLOWED = {
    # The draws alike in both widths call the draw of the generator's own module; the
    # generator is always one of the library's two SMGen types, never a caller's.
    ("kestrand/System/Random/SplitMix/Common.hpp", "nextWord64"),
    ("kestrand/System/Random/SplitMix/Common.hpp", "nextWord32"),
    ("kestrand/System/Random/SplitMix/Common.hpp", "bitmaskWithRejection64_"),
}

LOCATION = re.compile(
    r"(?:((?:\./)*[A-Za-z0-9_+-][A-Za-z0-9_./+-]*\.(?:hpp|h|cpp)|/[^\s:<>,]+|<scratch space>"
    r"|<built-in>)"
    r":(\d+):(\d+)|line:(\d+):(\d+)|col:(\d+))")
QUOTED = re.compile(r"'[^']*'")
ADL_CALL = re.compile(r"UnresolvedLookupExpr 0x[0-9a-f]+ .*\(ADL\) = '([^']*)'")


def headers():
    listed = subprocess.run(["git", "ls-files", "--", *[f"{lib}/*.hpp" for lib in LIBRARIES]],
                            cwd=ROOT, check=True, capture_output=True, text=True).stdout.split()
    for path in listed:
        lib, rest = path.split("/", 1)
        yield f"qxbase/{rest}" if lib == "qxbase" else rest


def compiler():
    if len(sys.argv) > 1:
        return sys.argv[1]
    for name in ("clang++-16", "clang++"):
        if shutil.which(name):
            return name
    return None


def main():
    cxx = compiler()
    if cxx is None:
        print("check_adl: no clang++ found; skipped")
        return 0
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as tu:
        tu.write("".join(f'#include "{h}"\n' for h in headers()))
    includes = ["-I."] + [f"-I{lib}" for lib in LIBRARIES if lib != "qxbase"]
    cmd = [cxx, "-std=c++20", "-fsyntax-only", *includes, "-Xclang", "-ast-dump", tu.name]
    proc = subprocess.Popen(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, errors="replace")
    file = line = None
    found = set()
    for raw in proc.stdout:
        # Locations print their file only where it changes and their line only where that
        # changes: follow them in order. Quoted types can hold locations of their own (lambda
        # types); they are not the node's.
        text = QUOTED.sub("", raw)
        first = None
        for m in LOCATION.finditer(text):
            if m.group(1):
                file, line = m.group(1), int(m.group(2))
            elif m.group(4):
                line = int(m.group(4))
            if first is None:
                first = (file, line, int(m.group(3) or m.group(5) or m.group(6)))
        call = ADL_CALL.search(raw)
        if not call or first is None or first[0] is None:
            continue
        name = call.group(1)
        where = re.sub(r"^(\./)+", "", first[0])
        if name.startswith("operator") or where.startswith("/") or where.startswith("<"):
            continue
        lib = where.split("/", 1)[0]
        if lib not in LIBRARIES:
            where = next((f"{d}/{where}" for d in LIBRARIES
                          if os.path.exists(os.path.join(ROOT, d, where))), where)
        if (where, name) in ALLOWED:
            continue
        found.add((where, first[1], first[2], name))
    errors = proc.stderr.read()
    status = proc.wait()
    os.unlink(tu.name)
    if status != 0:
        print(f"check_adl: {cxx} failed:\n{errors}")
        return 1
    for where, line, col, name in sorted(found):
        print(f"{where}:{line}:{col}: unqualified call to '{name}' is looked up in the "
              "namespaces of its arguments' types: qualify it")
    if found:
        print(f"check_adl: {len(found)} unqualified dependent calls")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
