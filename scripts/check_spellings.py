#!/usr/bin/env python3
"""Checks that every project type with a rendering or hashing table, or opted in to the C++
spellings, is listed in tests/consumer/spellings.cpp, which checks at compile time that it
prints through operator<< and fmt and hashes through std::hash.

Scans the library headers for specialisations of base::Show, base::Hashable and
base::enableInterop and takes each type's name as written there (a name written without a
namespace inside qxbase/ is base::<name>). Template parameters (one capital letter) and the
standard library's types, whose tables live in Show.hpp and Hash.hpp, are not project types.
Prints every type missing from the test and exits 1 if there is one."""
import os
import re
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
test = "tests/consumer/spellings.cpp"
files = subprocess.run(["git", "ls-files", "*.hpp"], cwd=root, capture_output=True, text=True,
                       check=True).stdout.split()
files = [f for f in files if not f.startswith(("tests/", "bench/", "examples/"))]
spec_re = re.compile(r"(?:struct\s+(?:base::)?(?:Show|Hashable)|bool\s+(?:base::)?enableInterop)<")
builtin = {"bool", "char32_t", "double", "float"}


def first_argument(text, start):
    """The first template argument of the list opening at text[start - 1] == '<'."""
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c in "<([":
            depth += 1
        elif c in ">)]":
            if depth == 0:
                break
            depth -= 1
        elif c == "," and depth == 0:
            break
        i += 1
    return text[start:i].strip()


types = {}
for f in files:
    with open(os.path.join(root, f), encoding="utf-8") as fh:
        text = re.sub(r"//[^\n]*", "", fh.read())  # examples in comments are not types
    for m in spec_re.finditer(text):
        arg = first_argument(text, m.end())
        name = re.split(r"[<\s]", arg, maxsplit=1)[0]
        if (not name or re.fullmatch(r"[A-Z]", name) or name.startswith("std::")
                or name in builtin):
            continue
        if "::" not in name and f.startswith("qxbase/"):
            name = "base::" + name
        types.setdefault(name, f)

with open(os.path.join(root, test), encoding="utf-8") as fh:
    listed = fh.read()
missing = sorted(n for n in types if not re.search(r"(?<![\w:])" + re.escape(n) + r"\b", listed))
for n in missing:
    print(f"{n} ({types[n]}) has a rendering or hashing table but is not listed in {test}")
sys.exit(1 if missing else 0)
