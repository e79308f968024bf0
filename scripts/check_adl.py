#!/usr/bin/env python3
"""Fails when a library template calls a function by an unqualified name that is looked up by
argument.

Inside a template, an unqualified call whose arguments depend on a template parameter is also
looked up in the namespaces of the caller's types: a function of the caller's (a `hash`, `show`,
`size` or `toList` of its own, or a generic helper) can then answer the call, or make it
ambiguous. Library templates therefore call their own helpers qualified (`base::hash(k)`,
`Internal::asLeaf(t)`) and reach a caller's type only through the interface tables it
specialises and its operators.

clang-query (clang 16) parses every public header of the libraries in one translation unit and
matches every UnresolvedLookupExpr: the name of a call that a template leaves to be looked up
when it is instantiated. The matcher walks the whole syntax tree, the expressions held inside
types included (`decltype(f(x))` in a template argument or an if-constexpr condition, a
`noexcept(...)` clause, a trailing return type, `sizeof(decltype(...))`), which clang's
textual dump leaves out. A call marked (ADL) there is unqualified and dependent; each one that
stands in a file of the libraries (whatever the file's extension; a call written through a
macro counts where the macro is used) is reported, except:
  - operators: a type's `==`, `<=>` and the others are its own interface, found by argument on
    purpose;
  - reserved names (`__x`, `_X`): the system's own helpers, called from its macros (assert); no
    program may declare such a name, so lookup by argument finds none of the caller's;
  - a call whose line carries an allowance: a comment `adl-allowed(<name>): <reason>` on that
    very line, naming the function called and saying why the call is looked up by argument. It
    allows the calls of that name on that line and nothing else; an allowance that allows no
    call, or gives no reason, is reported too.

The same run lists the names of every function the templates call by a dependent name; the
test decoys (tests/support/Decoys.hpp) declare a decoy of each, generated into
tests/support/DecoyNames.hpp, which must match.

Usage: python3 scripts/check_adl.py [--clang-query PATH] [--self-test] [--write-decoys]
  (no option)     check the libraries' headers and that DecoyNames.hpp is current
  --self-test     check tests/check_adl/: every call marked `reported: <name>` there must be
                  reported, and nothing else
  --write-decoys  rewrite tests/support/DecoyNames.hpp from the libraries' headers
Without clang-query 16 the check cannot run: it fails under CI (CI set in the environment) and
is skipped with a message elsewhere.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
# qxbase and every deliverable the top-level CMakeLists.txt declares.
with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
    LIBRARIES = ["qxbase"] + re.findall(r"^qx_deliverable\((\w+)", cmake.read(), re.MULTILINE)
FIXTURE_DIR = "tests/check_adl"
DECOYS = "tests/support/Decoys.hpp"
DECOY_NAMES = "tests/support/DecoyNames.hpp"

# Every dependent call that is not in a system header; the lookup's candidates say whether any
# of them is the libraries' own (for the decoy names).
MATCHER = "unresolvedLookupExpr(unless(isExpansionInSystemHeader()))"
OWN_MATCHER = ("unresolvedLookupExpr(unless(isExpansionInSystemHeader()), "
               "hasAnyDeclaration(namedDecl(unless(isExpansionInSystemHeader()))))")
BINDS = re.compile(r'^(.+?):(\d+):(\d+): note: "root" binds here$')
NODE = re.compile(r"^UnresolvedLookupExpr 0x[0-9a-f]+ .*\((ADL|no ADL)\) = '([^']*)'")
ALLOWANCE = re.compile(r"adl-allowed(?:\((\w*)\))?(?::\s*(\S.*))?")
REPORTED = re.compile(r"reported: ([\w-]+)")
RESERVED = re.compile(r"^_[A-Z_]|__")
CLOSING = re.compile(r"^(\d+|No) match(?:es)?\.$")

# Names the standard library, and the test frameworks and fmt, look up by argument on purpose:
# a type's own function is meant to answer them, so the decoys leave them alone (Decoys.hpp
# has exact decoys of size, empty and data only).
CUSTOMISATION_POINTS = {
    "begin", "end", "cbegin", "cend", "rbegin", "rend", "crbegin", "crend", "size", "ssize",
    "empty", "data", "swap", "get", "iter_move", "iter_swap", "PrintTo", "format_as",
    "to_string_view", "showValue",
}


def clang_query(explicit):
    if explicit:
        return explicit
    for name in ("clang-query-16", "clang-query"):
        if shutil.which(name):
            return name
    return None


def run_query(tool, sources, includes, matchers):
    """For each matcher, the dependent calls clang-query matches: (path, line, col, adl, name),
    the path absolute and the place where the call is written (a macro's use, not its
    definition). The headers are parsed once for all the matchers."""
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as tu:
        tu.write("".join(f'#include "{os.path.join(ROOT, s)}"\n' for s in sources))
    cmd = [tool, "-c", "set output diag", "-c", "enable output dump",
           *[a for m in matchers for a in ("-c", f"match {m}")],
           tu.name, "--", "-std=c++20", *[f"-I{os.path.join(ROOT, i)}" for i in includes]]
    try:
        proc = subprocess.run(cmd, cwd=ROOT, capture_output=True, text=True, errors="replace")
    finally:
        os.unlink(tu.name)
    if proc.returncode != 0 or "error:" in proc.stderr:
        sys.exit(f"check_adl: {tool} failed:\n{proc.stderr}{proc.stdout[-2000:]}")
    results = []
    calls = []
    where = None
    for raw in proc.stdout.splitlines():
        m = BINDS.match(raw)
        if m:
            where = (os.path.realpath(os.path.join(ROOT, m.group(1))), int(m.group(2)),
                     int(m.group(3)))
            continue
        m = NODE.match(raw)
        if m and where is not None:
            calls.append((*where, m.group(1) == "ADL", m.group(2)))
            where = None
            continue
        m = CLOSING.match(raw)
        if m:
            expected = 0 if m.group(1) == "No" else int(m.group(1))
            if len(calls) != expected:
                sys.exit(f"check_adl: read {len(calls)} of the {expected} matches {tool} "
                         "printed")
            results.append(calls)
            calls = []
    if len(results) != len(matchers):
        sys.exit(f"check_adl: {tool} answered {len(results)} of {len(matchers)} queries:\n"
                 f"{proc.stderr}{proc.stdout[-2000:]}")
    return results


def inside(path, dirs):
    """path relative to ROOT when it lies in one of dirs (relative to ROOT), else None."""
    rel = os.path.relpath(path, ROOT)
    for d in dirs:
        if rel == d or rel.startswith(d + "/"):
            return rel
    return None


def files_in(dirs):
    """The files below dirs (relative to ROOT), relative to ROOT."""
    for d in dirs:
        for parent, _subdirs, names in os.walk(os.path.join(ROOT, d)):
            for name in names:
                yield os.path.relpath(os.path.join(parent, name), ROOT)


def allowances(files):
    """{(file, line): (name, reason)} of the allowance comments in files."""
    found = {}
    for rel in files:
        with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
            for n, text in enumerate(f, 1):
                m = ALLOWANCE.search(text)
                if m:
                    found[(rel, n)] = (m.group(1) or "", (m.group(2) or "").strip())
    return found


def check(calls, dirs):
    """Problems found among calls (from run_query) in the files of dirs: [(file, line, col,
    name, message)]."""
    allowed = allowances(files_in(dirs))
    used = set()
    problems = set()
    for path, line, col, adl, name in calls:
        rel = inside(path, dirs)
        if rel is None or not adl or name.startswith("operator") or RESERVED.search(name):
            continue
        allowance = allowed.get((rel, line))
        if allowance is not None and allowance[0] == name and allowance[1]:
            used.add((rel, line))
            continue
        problems.add((rel, line, col, name,
                      f"unqualified call to '{name}' is looked up in the namespaces of its "
                      "arguments' types: qualify it"))
    for (rel, line), (name, reason) in allowed.items():
        if not name or not reason:
            problems.add((rel, line, 0, "adl-allowed",
                          "an allowance reads `adl-allowed(<name>): <reason>`"))
        elif (rel, line) not in used:
            problems.add((rel, line, 0, "adl-allowed",
                          f"allowance of '{name}' allows no unqualified call on its line"))
    return sorted(problems)


def library_sources():
    patterns = [f"{lib}/*.{ext}" for lib in LIBRARIES for ext in ("hpp", "h")]
    listed = subprocess.run(["git", "ls-files", "--", *patterns],
                            cwd=ROOT, check=True, capture_output=True, text=True).stdout.split()
    includes = ["."] + [lib for lib in LIBRARIES if lib != "qxbase"]
    return listed, includes


def decoy_names(own_calls):
    """The names of the libraries' own functions that their templates call by a dependent name
    (own_calls, from run_query), less the customisation points and the names Decoys.hpp
    declares by hand."""
    names = set()
    for path, _line, _col, _adl, name in own_calls:
        if inside(path, LIBRARIES) and re.fullmatch(r"[A-Za-z]\w*", name):
            names.add(name)
    with open(os.path.join(ROOT, DECOYS), encoding="utf-8") as f:
        by_hand = f.read().split("// ---- generated decoys")[0]
    declared = set(re.findall(r"QX_DECOY(?:_RETURNING\([^,]+,[^,]+,)?\(?\s*(\w+)\)", by_hand))
    declared |= set(re.findall(r"^inline [\w:<>]+ (\w+)\(", by_hand, re.MULTILINE))
    return sorted(names - declared - CUSTOMISATION_POINTS - {"operator"})


def decoy_file(names):
    lines = [
        "// The functions the libraries' templates call by a dependent name, each declared as a",
        "// decoy in namespace decoy (QX_DECOY, tests/support/Decoys.hpp).",
        "// Generated by `python3 scripts/check_adl.py --write-decoys`; CI fails when it differs",
        "// from what that writes.",
        "// clang-format off",
    ]
    lines += [f"QX_DECOY({n})" for n in names]
    lines.append("// clang-format on")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--clang-query")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--write-decoys", action="store_true")
    args = parser.parse_args()
    tool = clang_query(args.clang_query)
    if tool is None or shutil.which(tool) is None:
        if os.environ.get("CI"):
            print("check_adl: clang-query 16 is missing (package clang-tools-16): the check "
                  "cannot run")
            return 1
        print("check_adl: no clang-query 16 (package clang-tools-16); skipped")
        return 0

    if args.write_decoys:
        sources, includes = library_sources()
        [own] = run_query(tool, sources, includes, [OWN_MATCHER])
        with open(os.path.join(ROOT, DECOY_NAMES), "w", encoding="utf-8") as f:
            f.write(decoy_file(decoy_names(own)))
        return 0

    if args.self_test:
        expected = set()
        for rel in files_in([FIXTURE_DIR]):
            with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
                for n, text in enumerate(f, 1):
                    for m in REPORTED.finditer(text):
                        expected.add((rel, n, m.group(1)))
        [calls] = run_query(tool, [os.path.join(FIXTURE_DIR, "Fixture.hpp")], [FIXTURE_DIR],
                            [MATCHER])
        found = check(calls, [FIXTURE_DIR])
        got = {(rel, line, name) for rel, line, _col, name, _msg in found}
        missed, extra = sorted(expected - got), sorted(got - expected)
        for rel, line, name in missed:
            print(f"{rel}:{line}: '{name}' is not reported")
        for rel, line, name in extra:
            print(f"{rel}:{line}: '{name}' is reported but not marked")
        if missed or extra or not expected:
            print(f"check_adl self-test: {len(missed)} missed, {len(extra)} not expected")
            return 1
        print(f"check_adl self-test: all {len(expected)} marked calls reported, nothing else")
        return 0

    sources, includes = library_sources()
    calls, own = run_query(tool, sources, includes, [MATCHER, OWN_MATCHER])
    problems = check(calls, LIBRARIES)
    for rel, line, col, _name, message in problems:
        print(f"{rel}:{line}:{col}: {message}")
    status = 0
    if problems:
        print(f"check_adl: {len(problems)} problems")
        status = 1
    with open(os.path.join(ROOT, DECOY_NAMES), encoding="utf-8") as f:
        if f.read() != decoy_file(decoy_names(own)):
            print(f"check_adl: {DECOY_NAMES} is not current: run "
                  "`python3 scripts/check_adl.py --write-decoys`")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
