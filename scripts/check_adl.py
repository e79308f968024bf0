#!/usr/bin/env python3
"""Fails when a library template calls a function by an unqualified name that is looked up by
argument.

Inside a template, an unqualified call whose arguments depend on a template parameter is also
looked up in the namespaces of the caller's types: a function of the caller's (a `hash`, `show`,
`size` or `toList` of its own, or a generic helper) can then answer the call, or make it
ambiguous. Library templates therefore call their own helpers qualified (`base::hash(k)`,
`Internal::asLeaf(t)`) and reach a caller's type only through the interface tables it
specialises and its operators.

The libraries are qxbase and every deliverable the top-level CMakeLists.txt declares (a
`qx_deliverable(` command at any indentation); every top-level folder of C++ sources but
bench/, examples/ and tests/ must be one of them, and every one of them such a folder, or the
check fails: a library is never left out unnoticed.

clang-query (clang 16) parses every public header of the libraries (.hpp, .h) in one
translation unit and matches every UnresolvedLookupExpr: the name of a call that a template
leaves to be looked up when it is instantiated. The matcher walks the whole syntax tree, the
expressions held inside types included (`decltype(f(x))` in a template argument or an
if-constexpr condition, a `noexcept(...)` clause, a trailing return type,
`sizeof(decltype(...))`), which clang's textual dump leaves out. The walk does not enter the
explicit specifier of a constructor, a conversion function or a deduction guide
(`explicit(cond)`): a second matcher reaches it from the function. A call marked (ADL) there is
unqualified and dependent; each one that stands in a file of the libraries (told by its path,
whatever the file's extension, and even if the file says it is a system header; a call written
through a macro counts where the macro is used) is reported, except:
  - operators: a type's `==`, `<=>` and the others are its own interface, found by argument on
    purpose (a helper whose name begins with "operator", and a literal operator called by its
    name, are reported);
  - reserved names (`__x`, `_X`): the system's own helpers, called from its macros (assert); no
    program may declare such a name, so lookup by argument finds none of the caller's;
  - a call whose line carries an allowance: a comment `adl-allowed(<name>): <reason>` on that
    very line, naming the function called and saying why the call is looked up by argument. It
    allows the calls of that name on that line and nothing else; an allowance that allows no
    call, or gives no reason, is reported too.

The headers are read in each configuration the project's builds compile them in
(CONFIGURATIONS: with and without NDEBUG, with and without the address sanitizer as clang and
as GCC say it), so that a call in a branch of `#ifdef NDEBUG` or of its `#else` is checked. The
first configuration reads every header; each other one reads again only the headers that
preprocess there to a text no configuration read before (the clang beside clang-query
preprocesses the headers in each configuration while the first one is read): a header that
tests no macro, and expands none that a configuration defines otherwise, is read once.

A branch of a preprocessor conditional that no configuration compiles is refused, naming its
line and what it tests: one under a macro the configurations do not vary (`#if
!defined(__clang__)`, the side g++ compiles; `#ifdef __OPTIMIZE__`; `#ifdef
__SANITIZE_THREAD__`) would otherwise go unchecked, calls and all. The preprocessor's output in
each configuration tells which lines it read; a branch that holds code and none of whose lines
were read in any configuration is refused (the outermost such), unless everything its
conditional tests up to it is FIXED: the same in every supported build (`__x86_64__`), so that
no supported build compiles it either. An include guard, `#ifdef __cplusplus` or a branch only
clang compiles is read, and passes. Code is every line but comments, blank lines and the
directives that bring in or change no code (NO_CODE: `#error`, `#warning`, `#pragma`...): a
branch that holds only these has nothing for the check to read, and passes unread (a C++20
guard, `#if __cplusplus < 202002L` and its `#error`; a g++-only block of `#pragma GCC
diagnostic` lines). A `#define`, `#undef` or `#include` is code: it changes or brings in what
is read. (A line whose tokens all expand to nothing reads as blank: a branch that holds
nothing else is refused too.)

A file of C++ below a library that the check does not read is refused: one that a compiler
could include (INCLUDABLE) but that is neither a header the check reads (.hpp, .h) nor a
source the build compiles (.cpp, .c), when no header includes it in any configuration (an
`.ipp`, `.inl` or `.hh` of its own): its calls would go unchecked. When its only includes
stand in branches that no configuration compiles, the refusal names them.

The same run lists the names of every function the templates call by a dependent name; the
test decoys (tests/support/Decoys.hpp) declare a decoy of each, generated into
tests/support/DecoyNames.hpp, which must match.

Usage: python3 scripts/check_adl.py [--clang-query PATH] [--self-test] [--write-decoys]
  (no option)     check the libraries' headers and that DecoyNames.hpp is current; prints one
                  line saying what it checked when all is well
  --self-test     check tests/check_adl/: every call marked `reported: <name>` there must be
                  reported (or stand in a branch or file refused as unread), and nothing
                  else; every branch marked `unread: <macro>` on its directive's line must be
                  refused naming the macro, every file marked `refused:` must be refused
                  (`refused: under <macro>`: as included only in branches that test the
                  macro), and nothing else; the library list read from Libraries.cmake there
                  must hold every library marked `listed: <name>`, and a folder of sources
                  that is not declared, and a declared library without one, must be reported
  --write-decoys  rewrite tests/support/DecoyNames.hpp from the libraries' headers
Without clang-query 16 the check cannot run: it fails under CI (CI set in the environment) and
is skipped with a message elsewhere.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
FIXTURE_DIR = "tests/check_adl"
DECOYS = "tests/support/Decoys.hpp"
DECOY_NAMES = "tests/support/DecoyNames.hpp"
# The top-level folders of C++ sources that are no library; every other one must be a library
# the top-level CMakeLists.txt declares.
NOT_LIBRARIES = {"bench", "examples", "tests"}
CXX_SOURCE = re.compile(r"\.(?:hpp|h|inl|cpp|c)$")
# The headers the check reads, and the sources the build compiles into the libraries.
HEADER = (".hpp", ".h")
COMPILED = (".cpp", ".c")
# What a compiler could include: names without a suffix (as the standard headers), C and C++
# headers and sources by the suffixes compilers know, and the suffixes of included template
# definitions. A file below a library that matches, is no header the check reads nor a source
# the build compiles, and that no header read includes, is refused.
INCLUDABLE = re.compile(r"(?:^|/)[^./]+$|\.(?:h|hh|hp|hpp|hxx|h\+\+|inl|ipp|tpp|tcc|txx|inc|"
                        r"c|cc|cp|cpp|cxx|c\+\+)$", re.IGNORECASE)
# The configurations the project's builds compile the headers in, as compiler arguments: the
# Debug builds (no NDEBUG), the optimised ones (RelWithDebInfo, Release and CI's, all with
# NDEBUG), and each of these under the address sanitizer (QX_SANITIZE, CI's sanitizer build
# with NDEBUG, the fuzz programs without) as each compiler says it: clang answers
# __has_feature(address_sanitizer) and defines no __SANITIZE_ADDRESS__, GCC defines that macro
# and has no __has_feature (qxbase/Sanitizer.hpp tests both, one in the other's #elif). The
# first configuration is read whole, the others where they differ. A branch that none of them
# compiles is refused (below): a header that tests another macro a build sets (the thread
# sanitizer's, an optimisation level's) needs its configuration here, or must do without it.
SANITIZE_ADDRESS_CLANG = ["-fsanitize=address,undefined"]
SANITIZE_ADDRESS_GCC = ["-D__SANITIZE_ADDRESS__=1"]
CONFIGURATIONS = [
    ("debug", []),
    ("release", ["-DNDEBUG"]),
    ("address sanitizer, clang", SANITIZE_ADDRESS_CLANG),
    ("address sanitizer, clang, release", SANITIZE_ADDRESS_CLANG + ["-DNDEBUG"]),
    ("address sanitizer, g++", SANITIZE_ADDRESS_GCC),
    ("address sanitizer, g++, release", SANITIZE_ADDRESS_GCC + ["-DNDEBUG"]),
]
# The macros the configurations vary (named as the branches test them), for the messages.
VARIED = {"NDEBUG", "__SANITIZE_ADDRESS__", "__has_feature(address_sanitizer)"}
# A branch of a preprocessor conditional (#if, #ifdef, #elif, #else...) in a file the check
# reads must be compiled in one of CONFIGURATIONS, or its calls would go unchecked: a branch
# that holds code and that none of them compiles is refused, naming what it tests, unless
# everything its conditional tests up to it is fixed in every build the project supports (g++
# 12 and clang 16, Linux on x86-64, C++20 and later), so that no supported build compiles the
# branch either. These are the macros so fixed (a test of no macro, `#if 0`, is fixed too):
FIXED = {
    # The target is x86-64 in every supported build: pairwick's Internal/HashMap.hpp writes
    # its prefetch in x86-64 assembly with a portable #else, and tessaly's Internal/Node.hpp
    # and qxbase/Wait.hpp test it too.
    "__x86_64__",
    # 32-bit x86, which no supported build targets (qxbase/Wait.hpp pauses on it as on x86-64).
    "__i386__",
}
# Not fixed, though every build defines them: __cplusplus and __GNUC__ (their values differ: a
# user builds as C++20 or C++23, g++ says 12 and clang 4), __clang__ and __has_feature (g++
# builds define neither), __OPTIMIZE__, the sanitizers' macros and the instruction sets' (a
# build's flags choose them). A branch that tests one of them and that one of CONFIGURATIONS
# compiles is read (an include guard, `#ifdef __cplusplus`, Sanitizer.hpp's clang branch, the
# popcount of Node.hpp without -mpopcnt); a branch that none compiles is refused.
# A declaration of a deliverable: CMake reads one command a line, at any indentation, its name
# in any case, with space before the parenthesis and the arguments on later lines.
DELIVERABLE = re.compile(r"^[ \t]*qx_deliverable[ \t]*\(\s*(\w+)", re.MULTILINE | re.IGNORECASE)
COMMENT = re.compile(r"#\[(=*)\[.*?\]\1\]|#[^\n]*", re.DOTALL)  # bracket and line comments


def ere_escape(text):
    """text as a POSIX extended regular expression (the matchers' isExpansionInFileMatching)."""
    return re.sub(r"([][.^$*+?(){}|\\])", r"\\\1", text)


# Every file the check parses is named below ROOT (the translation unit includes them by their
# absolute path and the include paths are below ROOT), and the matchers keep the calls written
# there: the files are told apart by their path, never by whether the compiler takes one for a
# system header (a library header saying `#pragma GCC system_header` is checked like any
# other).
assert '"' not in ROOT, "check_adl: the path of the tree holds a quote"
IN_TREE = f'isExpansionInFileMatching("^{ere_escape(ROOT)}/")'
# Every dependent call written in the tree; the lookup's candidates say whether any of them is
# the libraries' own (for the decoy names).
CALL = f"unresolvedLookupExpr({IN_TREE})"
OWN_CALL = f"unresolvedLookupExpr({IN_TREE}, hasAnyDeclaration(namedDecl({IN_TREE})))"


def matchers(call):
    """The matchers that find every call matched by call: the syntax tree's walk reaches all of
    them but those in the explicit specifier of a constructor, a conversion function or a
    deduction guide (`explicit(cond)`), which the walk does not enter and the second matcher
    reaches from the function. Each match binds the call as "call"."""
    bound = f'{call}.bind("call")'
    return [bound, f"functionDecl(hasExplicitSpecifier(forEachDescendant({bound})))"]


BINDS = re.compile(r'^(.+?):(\d+):(\d+): note: "call" binds here$')
NODE = re.compile(r"^UnresolvedLookupExpr 0x[0-9a-f]+ .*\((ADL|no ADL)\) = '([^']*)'")
ALLOWANCE = re.compile(r"adl-allowed(?:\((\w*)\))?(?::\s*(\S.*))?")
REPORTED = re.compile(r'reported: ([\w"-]+)')
LISTED = re.compile(r"listed: (\w+)")
REFUSED = re.compile(r"\brefused:(?: under (\w+))?")
UNREAD = re.compile(r"\bunread: (\w+)")
# An operator's name: `operator` and a symbol (`operator==`, `operator<=>`, `operator()`), or
# a space and a word (`operator new`, `operator co_await`, a conversion function's
# `operator int`). A helper whose name merely begins with the word (`operatorsOf`) is no
# operator, nor is a literal operator (`operator""_x`): called by its name, it is found by
# argument like any function.
OPERATOR = re.compile(r'^operator(?:\s|[^\w"])')
RESERVED = re.compile(r"^_[A-Z_]|__")
CLOSING = re.compile(r"^(\d+|No) match(?:es)?\.$")
# A line marker of the preprocessor's output: the line that follows is the given line of the
# file, and flag 1 says the file is entered (included), 2 that it is returned to.
MARKER = re.compile(r'^# \d+ "((?:[^"\\]|\\.)*)"((?: \d)*)$')
# A definition or an include that the preprocessor writes out (-dD, -dI) where it reads it.
OUTPUT_DIRECTIVE = re.compile(r"^#(?:define|undef|include|include_next|import)\b")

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


def compile_tu(command, sources, includes, args):
    """Runs command(tu, flags), a command line, on a translation unit tu that includes sources
    (relative to ROOT) in order, with the flags that compile it as C++20 with the include paths
    includes (relative to ROOT) and args; fails the check when the command fails."""
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as tu:
        tu.write("".join(f'#include "{os.path.join(ROOT, s)}"\n' for s in sources))
    cmd = command(tu.name, ["-std=c++20", *[f"-I{os.path.join(ROOT, i)}" for i in includes],
                            *args])
    try:
        proc = subprocess.run(cmd, cwd=ROOT, capture_output=True, text=True, errors="replace")
    finally:
        os.unlink(tu.name)
    if proc.returncode != 0 or "error:" in proc.stderr:
        sys.exit(f"check_adl: {cmd[0]} failed:\n{proc.stderr}{proc.stdout[-2000:]}")
    return proc


def run_query(tool, sources, includes, matchers, args=()):
    """For each matcher (each binding the call as "call"), the dependent calls clang-query
    matches in sources compiled with args: (path, line, col, adl, name),
    the path absolute and the place where the call is written (a macro's use, not its
    definition). The headers are parsed once for all the matchers."""
    queries = [a for m in matchers for a in ("-c", f"match {m}")]
    proc = compile_tu(lambda tu, flags: [tool, "-c", "set bind-root false", "-c",
                                         "set output diag", "-c", "enable output dump",
                                         *queries, tu, "--", *flags],
                      sources, includes, args)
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


def preprocessor(tool):
    """The clang installed beside clang-query (Debian's clang-tools-16 depends on clang-16): it
    preprocesses the headers as clang-query reads them."""
    found = os.path.join(os.path.dirname(os.path.realpath(shutil.which(tool))), "clang")
    if not os.access(found, os.X_OK):
        sys.exit(f"check_adl: no clang beside {tool} ({found}) to preprocess the headers with")
    return found


def preprocess(compiler, sources, includes, args, dirs):
    """sources preprocessed with args, as ({(file, header): text}, entered, lines): the text of
    each file of dirs (relative to ROOT) that the preprocessor enters, with the line markers
    that place it, under the header of sources it is read in (the nearest on the include stack:
    the file itself when it is one, the header that includes it otherwise); the set of the
    files of dirs entered; and the set of their lines (file, line) that the output holds, which
    are the lines read (compiled) there. The preprocessor writes each line read at its own line
    number, its definitions and includes too (-dD, -dI); a branch a conditional skips leaves
    blank lines. The texts leave the definitions and include lines out: what a definition
    changes shows where the macro is used, and an included file's text is there already."""
    proc = compile_tu(lambda tu, flags: [compiler, "-x", "c++", "-E", "-dD", "-dI", *flags, tu],
                      sources, includes, args)
    headers = {os.path.join(ROOT, h) for h in sources}
    texts = {}
    entered = set()
    lines = set()
    stack = []
    # For each name the line markers give: the file relative to ROOT (None outside dirs), and
    # whether it is one of sources.
    known = {}
    keep = None
    rel, number = None, 0
    for line in proc.stdout.splitlines():
        m = MARKER.match(line)
        if m:
            name, flags = m.group(1), m.group(2).split()
            if "1" in flags:
                stack.append(name)
            elif "2" in flags:
                while stack and stack[-1] != name:
                    stack.pop()
            if not stack:
                stack.append(name)
            if name not in known:
                path = os.path.normpath(os.path.join(ROOT, name))
                known[name] = (inside(path, dirs), path in headers)
            rel = known[name][0]
            number = int(line.split()[1]) - 1
            keep = None
            if rel is not None:
                entered.add(rel)
                header = next((f for f in reversed(stack) if known[f][1]), None)
                if header is not None:
                    keep = texts.setdefault((rel, known[header][0]), [])
                    settle(keep)
        else:
            number += 1
            if rel is not None and line.strip():
                lines.add((rel, number))
            if OUTPUT_DIRECTIVE.match(line):
                line = ""
        if keep is not None:
            keep.append(line)
    for text in texts.values():
        settle(text)
    return {key: "\n".join(text) for key, text in texts.items()}, entered, lines


def settle(text):
    """Drops the blank lines and the line markers without flags at the end of text (lines of
    the preprocessor's output), before a marker or at its end, where they place nothing: a
    definition the output holds (-dD) leaves none in the texts compared."""
    while text and (not text[-1] or (m := MARKER.match(text[-1])) and not m.group(2)):
        text.pop()


def read_headers(tool, sources, includes, matchers, dirs):
    """Reads sources (headers relative to ROOT) in every configuration: all of them in the
    first, and in each other one the headers whose own text, or that of a file of dirs read
    under them, preprocesses there to a text no configuration read before (the preprocessor
    runs in each configuration while the first one is read). Returns the calls of each matcher
    in any configuration (run_query), the files of dirs read (relative to ROOT), how many
    headers were read again, and the lines of those files read in any configuration (file,
    line)."""
    compiler = preprocessor(tool)
    results = [[] for _m in matchers]
    read = set()
    lines = set()
    again = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=1) as first:
        whole = first.submit(run_query, tool, sources, includes, matchers, CONFIGURATIONS[0][1])
        seen = set()
        for n, (_name, args) in enumerate(CONFIGURATIONS):
            texts, entered, compiled = preprocess(compiler, sources, includes, args, dirs)
            read |= entered
            lines |= compiled
            differ = sorted({key[1] for key, text in texts.items() if (key, text) not in seen})
            seen |= set(texts.items())
            if n and differ:
                again += len(differ)
                for found, calls in zip(results, run_query(tool, differ, includes, matchers,
                                                           args)):
                    found += calls
        for found, calls in zip(results, whole.result()):
            found += calls
    return results, read, again, lines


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
    """The problems found among calls (from run_query) in the files of dirs, [(file, line,
    col, name, message)], and the number of allowed calls."""
    allowed = allowances(files_in(dirs))
    used = set()
    problems = set()
    for path, line, col, adl, name in calls:
        rel = inside(path, dirs)
        if rel is None or not adl or OPERATOR.search(name) or RESERVED.search(name):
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
    return sorted(problems), len(used)


# A comment; or what could hold text that looks like one, or like a directive: a raw string
# (which may span lines), a string, a character, a number (whose digit separators are no
# character's quotes) or an identifier (which may end in what looks like a literal's prefix).
LEXEME = re.compile(r"""(//[^\n]*|/\*.*?\*/)|((?:u8|[uUL])?R"([^ ()\\\t\n]{0,16})\(.*?\)\3")"""
                    r"""|(?:u8|[uUL])?"(?:[^"\\\n]|\\.)*"|(?:u8|[uUL])?'(?:[^'\\\n]|\\.)*'"""
                    r"""|\.?\d(?:[eEpP][+-]|'?[\w.])*|[A-Za-z_]\w*""", re.DOTALL)
DIRECTIVE = re.compile(r"\s*#\s*(\w*)(.*)", re.DOTALL)
# The directives that bring in no code and change none: a branch that holds only these (and
# comments, and the conditionals inside it that hold no more) gives the check nothing to read,
# so it is not refused when no configuration compiles it. "" is the null directive (`#`). A
# pragma that restores a macro (`#pragma pop_macro("x")`) changes code, and is code.
NO_CODE = {"error", "warning", "pragma", "ident", "sccs", ""}
MACRO_PRAGMA = re.compile(r"\s*(?:push_macro|pop_macro)\b")
OPENS = {"if", "ifdef", "ifndef"}
CONTINUES = {"elif", "elifdef", "elifndef", "else"}
INCLUDE = re.compile(r'\s*(?:<([^>]*)>|"([^"]*)")')
# In a condition, in turn: a question to the compiler (`__has_feature(address_sanitizer)`,
# `__has_include(<x>)`), named with its argument; `defined X`, naming X; a literal, naming
# nothing; a macro, named.
CONDITION = re.compile(r"""\b(__has_\w+|__is_identifier)\s*\(((?:[^()]|\([^()]*\))*)\)"""
                       r"""|\bdefined\b\s*(?:\(\s*(\w+)\s*\)|(\w+))"""
                       r"""|\.?\d(?:[eEpP][+-]|'?[\w.])*|"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'"""
                       r"""|([A-Za-z_]\w*)""")


class Branch:
    """A branch of a preprocessor conditional: its directive (at line, as written in text) and
    the lines up to the next directive of the conditional (end). tests: what the conditional
    tests up to it (an #else tests what the branches before it test); lines: its own lines
    that hold code (anything but comments and the directives of NO_CODE, the directives but
    the conditional ones included); quiet: its own lines of NO_CODE directives; inner: the
    branches of the conditionals inside it."""

    def __init__(self, line, text, tests, parent, first=None):
        self.line, self.text, self.tests, self.parent = line, text, tests, parent
        self.first = first or self
        self.end = None
        self.lines = []
        self.quiet = []
        self.inner = []

    def holds(self):
        """Whether the branch, or one inside it, holds code."""
        return bool(self.lines) or any(b.holds() for b in self.inner)

    def compiled(self, rel, lines):
        """Whether a configuration compiles the branch: one of its lines is among lines."""
        return (any((rel, n) in lines for n in self.lines + self.quiet)
                or any(b.compiled(rel, lines) for b in self.inner))

    def inner_tests(self):
        return [t for b in self.inner for t in b.tests + b.inner_tests()]


def tested(directive, condition):
    """The macros (and questions to the compiler) that a conditional directive tests."""
    if directive in ("ifdef", "ifndef", "elifdef", "elifndef"):
        return re.findall(r"\w+", condition)[:1]
    names = []
    for m in CONDITION.finditer(condition):
        if m[1]:
            names.append(f"{m[1]}({''.join(m[2].split())})")
        elif m[3] or m[4] or m[5] not in (None, "true", "false"):
            names.append(m[3] or m[4] or m[5])
    return names


def conditionals(text):
    """The branches of the preprocessor conditionals in a file's text, at every depth, and its
    includes [(line, name, quoted, branch)], branch the innermost one holding it (or None)."""

    def blank(m):  # a comment or a raw string: only its line breaks are kept
        if m.group(1) is None and m.group(2) is None:
            return m.group(0)
        return (" " if m.group(1) else 'R""') + "\n" * m.group(0).count("\n")

    physical = LEXEME.sub(blank, text).split("\n")
    branches, includes, current = [], [], []
    n = 0
    while n < len(physical):
        start, line = n + 1, physical[n]
        if line.lstrip().startswith("#"):
            while line.endswith("\\") and n + 1 < len(physical):
                n += 1
                line = line[:-1] + physical[n]
            name, rest = DIRECTIVE.match(line).groups()
            words = " ".join(f"#{name} {rest}".split())
            if name in OPENS or name in CONTINUES and current:
                before = current.pop() if name in CONTINUES else None
                if before:
                    before.end = start
                parent = before.parent if before else (current[-1] if current else None)
                tests = (before.tests if before else []) + tested(name, rest)
                branch = Branch(start, f"#else of line {before.first.line}" if name == "else"
                                else words, list(dict.fromkeys(tests)), parent,
                                before and before.first)
                branches.append(branch)
                if parent:
                    parent.inner.append(branch)
                current.append(branch)
            elif name == "endif" and current:
                current.pop().end = start
            elif line.strip():
                if current:
                    quiet = name in NO_CODE and not (name == "pragma" and MACRO_PRAGMA.match(rest))
                    (current[-1].quiet if quiet else current[-1].lines).append(start)
                m = INCLUDE.match(rest) if name in ("include", "include_next") else None
                if m:
                    includes.append((start, m[1] or m[2], m[2] is not None,
                                     current[-1] if current else None))
        elif line.strip() and current:
            current[-1].lines.append(start)
        n += 1
    return branches, includes


def unread_branches(files, lines):
    """The branches of the conditionals in files (relative to ROOT, the files the check reads)
    that hold code and that no configuration compiles (lines: the lines read, from
    read_headers), each the outermost such, whose conditional tests anything not FIXED:
    [(file, branch, names)], names what it tests, FIXED left out. Also the includes in files,
    {file: [(line, name, quoted, branch)]}, and the branches no configuration compiles, those
    FIXED rules out among them."""
    refused, includes, uncompiled = [], {}, set()
    for rel in sorted(files):
        with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
            branches, includes[rel] = conditionals(f.read())
        for b in branches:
            if b.parent in uncompiled or not b.holds() or b.compiled(rel, lines):
                if b.parent in uncompiled:
                    uncompiled.add(b)
                continue
            uncompiled.add(b)
            if all(t in FIXED for t in b.tests):
                continue
            names = b.tests + ([] if b.lines else b.inner_tests())
            refused.append((rel, b, list(dict.fromkeys(t for t in names if t not in FIXED))))
    return refused, includes, uncompiled


def unread_branch_problem(rel, branch, names):
    unvaried = [t for t in names if t not in VARIED]
    if unvaried == names:
        why = f"it tests {', '.join(names)}, which the check does not vary"
    elif unvaried:
        why = f"it tests {', '.join(names)}; the check does not vary {', '.join(unvaried)}"
    else:
        why = f"it tests {', '.join(names)}, which no configuration sets as the branch needs"
    return (f"{rel}:{branch.line}: no configuration of the check compiles this branch "
            f"({branch.text}), so its calls would go unchecked: {why}. Add a configuration "
            "that compiles it to CONFIGURATIONS in scripts/check_adl.py"
            + (", or, where every supported build fixes the macro, add it to FIXED there"
               if unvaried else ""))


def unread(files, read):
    """The files among files (relative to ROOT) that a compiler could include but the check
    does not read: not among read (the files the headers brought in, from read_headers), and
    neither a header the check reads nor a source the build compiles."""
    return [rel for rel in sorted(files) if INCLUDABLE.search(rel) and rel not in read
            and not rel.endswith(HEADER + COMPILED)]


def includers(rel, includes, paths):
    """The includes of rel among includes (from unread_branches), [(file, line, branch)], each
    include name looked up as the compiler does: a quoted one beside its file first, then in
    paths (the include paths, relative to ROOT)."""
    found = []
    for file, found_there in includes.items():
        for line, name, quoted, branch in found_there:
            bases = ([os.path.dirname(file)] if quoted else []) + paths
            if rel in (os.path.normpath(os.path.join(base, name)) for base in bases):
                found.append((file, line, branch))
    return found


def unread_problem(rel, under=()):
    """The refusal of rel, an unread file; under: the includes of it (from includers), all in
    branches that no configuration compiles, when it has such."""
    if under:
        places = "; ".join(f"{file}:{line}, in the branch {b.text} (line {b.line}), which tests "
                           f"{', '.join(b.tests) or 'nothing'}" for file, line, b in under)
        return (f"{rel}: a compiler can include this file, but the check does not read it: it "
                "is included only in branches that no configuration of the check compiles "
                f"({places}); name it .hpp, or include it where the check reads it")
    return (f"{rel}: a compiler can include this file, but the check does not read it: it reads "
            f"the {' and '.join(HEADER)} headers and the files they include, and no header "
            "includes this one in any configuration; name it .hpp, or include it from the "
            "header it belongs to")


def refusals(files, read, lines, paths):
    """The refusals of the branches and files that the check does not read, [(file, line, end,
    names, message)]: each branch of the files read that no configuration compiles
    (unread_branches), from its directive's line to the next one's (end), with what it tests;
    then each file among files (relative to ROOT) unread, with line and end 0, and what the
    branches that alone include it test. read, lines: from read_headers; paths: the include
    paths (relative to ROOT)."""
    branches, includes, uncompiled = unread_branches(sorted(read), lines)
    found = [(rel, b.line, b.end, names, unread_branch_problem(rel, b, names))
             for rel, b, names in branches]
    for rel in unread(files, read):
        under = includers(rel, includes, paths)
        if not all(b in uncompiled for _f, _l, b in under):
            under = []
        found.append((rel, 0, 0, [t for _f, _l, b in under for t in b.tests],
                      unread_problem(rel, under)))
    return found


def tree_files():
    """The tree's files, relative to ROOT: those git tracks and the new ones it would (a header
    not yet added is checked too), not the ignored ones (build directories)."""
    out = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         cwd=ROOT, check=True, capture_output=True, text=True).stdout
    return sorted({f for f in out.split("\0") if f and os.path.isfile(os.path.join(ROOT, f))})


def library_list(cmake_text, files):
    """(declared, folders): qxbase and every deliverable cmake_text (a top-level
    CMakeLists.txt) declares, and the top-level folders holding C++ sources among files (paths
    relative to ROOT) but NOT_LIBRARIES. The two must be equal: the check reads both, so a
    declaration the text hides from it and a library folder that is not declared both fail
    instead of leaving a library unchecked."""
    declared = {"qxbase"} | set(DELIVERABLE.findall(COMMENT.sub("", cmake_text)))
    folders = {f.split("/", 1)[0] for f in files if "/" in f and CXX_SOURCE.search(f)}
    return declared, folders - NOT_LIBRARIES


def library_list_problems(declared, folders):
    problems = [f"check_adl: {d}/ holds C++ sources but CMakeLists.txt declares no library {d}: "
                f"declare it, or add it to NOT_LIBRARIES in scripts/check_adl.py"
                for d in sorted(folders - declared)]
    problems += [f"check_adl: CMakeLists.txt declares the library {d}, but no folder {d}/ holds "
                 "its sources" for d in sorted(declared - folders)]
    return problems


def libraries(files):
    """The libraries to check (every one declared and every library folder) and the problems
    of their list."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        declared, folders = library_list(cmake.read(), files)
    return sorted(declared | folders), library_list_problems(declared, folders)


def library_sources(libs, files):
    """The public headers of libs among files, and the include paths the build gives them."""
    sources = [f for f in files if f.split("/", 1)[0] in libs and f.endswith(HEADER)]
    return sources, ["."] + [lib for lib in libs if lib != "qxbase"]


def decoy_names(libs, own_calls):
    """The names of the libraries' own functions that their templates call by a dependent name
    (own_calls, from run_query), less the customisation points and the names Decoys.hpp
    declares by hand."""
    names = set()
    for path, _line, _col, _adl, name in own_calls:
        if inside(path, libs) and re.fullmatch(r"[A-Za-z]\w*", name):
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

    if args.self_test:
        return self_test(tool)

    files = tree_files()
    libs, list_problems = libraries(files)
    sources, includes = library_sources(libs, files)
    if args.write_decoys:
        (own, explicit_own), _read, _again, _lines = read_headers(tool, sources, includes,
                                                                  matchers(OWN_CALL), libs)
        with open(os.path.join(ROOT, DECOY_NAMES), "w", encoding="utf-8") as f:
            f.write(decoy_file(decoy_names(libs, own + explicit_own)))
        return 0

    (calls, explicit_calls, own, explicit_own), read, again, lines = read_headers(
        tool, sources, includes, matchers(CALL) + matchers(OWN_CALL), libs)
    problems, allowed = check(calls + explicit_calls, libs)
    refused = [message for _rel, _line, _end, _names, message in refusals(
        [f for f in files if inside(os.path.join(ROOT, f), libs)], read, lines, includes)]
    for line in list_problems + refused:
        print(line)
    for rel, line, col, _name, message in problems:
        print(f"{rel}:{line}:{col}: {message}")
    count = len(problems) + len(list_problems) + len(refused)
    with open(os.path.join(ROOT, DECOY_NAMES), encoding="utf-8") as f:
        if f.read() != decoy_file(decoy_names(libs, own + explicit_own)):
            print(f"check_adl: {DECOY_NAMES} is not current: run "
                  "`python3 scripts/check_adl.py --write-decoys`")
            count += 1
    if count:
        print(f"check_adl: {count} problems")
        return 1
    print(f"check_adl: {len(libs)} libraries, {len(sources)} headers in "
          f"{len(CONFIGURATIONS)} configurations ({again} read again): no unqualified dependent "
          f"call ({allowed} allowed), no branch or file unread, the decoy names current")
    return 0


def self_test(tool):
    """Checks the fixture (FIXTURE_DIR), its headers read as the libraries' are: every call
    marked `reported: <name>` in its C++ files is reported, or stands in a branch or file
    refused as unread, and nothing else is reported; every branch marked `unread: <name>` on
    its directive's line is refused naming what it tests, every file marked `refused:` is
    refused as unread (`refused: under <name>`: as included only in branches that no
    configuration compiles, which test <name>), and nothing else is refused; and the library
    list read from its CMake text holds the libraries marked `listed: <name>` and reports a
    folder of sources that is no declared library and a declared library without sources."""
    fixture = sorted(files_in([FIXTURE_DIR]))
    expected = set()
    marked_files = {}
    marked_branches = {}
    for rel in fixture:
        with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
            for n, text in enumerate(f, 1):
                for m in REPORTED.finditer(text):
                    expected.add((rel, n, m.group(1)))
                m = REFUSED.search(text)
                if m:
                    marked_files[rel] = m.group(1)
                for m in UNREAD.finditer(text):
                    marked_branches.setdefault((rel, n), set()).add(m.group(1))
    results, read, again, lines = read_headers(tool, [f for f in fixture if f.endswith(HEADER)],
                                               [FIXTURE_DIR], matchers(CALL), [FIXTURE_DIR])
    found, _allowed = check([c for calls in results for c in calls], [FIXTURE_DIR])
    got = {(rel, line, name) for rel, line, _col, name, _msg in found}
    refused = refusals(fixture, read, lines, [FIXTURE_DIR])
    refused_branches = {(rel, line): (names, message)
                        for rel, line, _end, names, message in refused if line}
    refused_files = {rel: (names, message) for rel, line, _end, names, message in refused
                     if not line}
    # A marked call that no configuration compiles is caught by the refusal of its branch or
    # its file.
    caught = {(rel, n, name) for rel, n, name in expected - got
              if rel in refused_files or any(r == rel and line <= n < end
                                             for r, line, end, _names, _m in refused if line)}
    missed, extra = sorted(expected - got - caught), sorted(got - expected)
    for rel, line, name in missed:
        print(f"{rel}:{line}: '{name}' is not reported")
    for rel, line, name in extra:
        print(f"{rel}:{line}: '{name}' is reported but not marked")
    unread_faults = []
    for (rel, line), names in sorted(marked_branches.items()):
        if (rel, line) not in refused_branches:
            unread_faults.append(f"{rel}:{line}: the branch is not refused as unread")
        elif not names <= set(refused_branches[rel, line][0]):
            unread_faults.append(f"{refused_branches[rel, line][1]} (does not name "
                                 f"{', '.join(sorted(names))})")
    unread_faults += [f"{message} (refused but not marked)"
                      for key, (_names, message) in sorted(refused_branches.items())
                      if key not in marked_branches]
    # A file marked `refused: under <name>` is refused as included only in branches that test
    # <name>; one marked `refused:` alone as included nowhere.
    for rel, under in sorted(marked_files.items()):
        if rel not in refused_files:
            unread_faults.append(f"{rel}: not refused as unread")
            continue
        names, message = refused_files[rel]
        if (under in names) if under else not names:
            continue
        unread_faults.append(f"{message} (marked as included " + (
            f"only in branches that test {under})" if under else "nowhere)"))
    unread_faults += [f"{message} (refused but not marked)"
                      for rel, (_names, message) in sorted(refused_files.items())
                      if rel not in marked_files]
    for line in unread_faults:
        print(line)

    # The library list, on a CMake text of the fixture's and folders made up beside it: one
    # for each library it declares but the first, one that no declaration names, and folders
    # that are no library.
    with open(os.path.join(ROOT, FIXTURE_DIR, "Libraries.cmake"), encoding="utf-8") as f:
        text = f.read()
    listed = sorted(set(LISTED.findall(text)))
    files = [f"{lib}/Lib.hpp" for lib in ["qxbase"] + listed[1:]]
    files += ["undeclared/Lib.hpp", "bench/Bench.hpp", "tests/lib/lib_test.cpp", "docs/lib.md",
              "README.md"]
    declared, folders = library_list(text, files)
    list_faults = []
    if declared != {"qxbase", *listed}:
        list_faults.append(f"{FIXTURE_DIR}/Libraries.cmake: the library list reads "
                           f"{sorted(declared)}, not qxbase and {listed}")
    if not listed or folders != {"qxbase", "undeclared", *listed[1:]}:
        list_faults.append(f"{FIXTURE_DIR}/Libraries.cmake: the library folders read are "
                           f"{sorted(folders)}")
    list_problems = library_list_problems(declared, folders)
    if (len(list_problems) != 2 or "undeclared/" not in list_problems[0]
            or listed and f"library {listed[0]}," not in list_problems[1]):
        list_faults.append(f"{FIXTURE_DIR}/Libraries.cmake: the library list's problems read "
                           f"{list_problems}, not the undeclared folder and the library "
                           "without sources")
    for line in list_faults:
        print(line)

    if (missed or extra or not expected or not marked_files or not marked_branches
            or unread_faults or list_faults):
        print(f"check_adl self-test: {len(missed)} missed, {len(extra)} not expected, "
              f"{len(unread_faults)} faults of the unread branches and files, "
              f"{len(list_faults)} faults of the library list")
        return 1
    print(f"check_adl self-test: all {len(expected)} marked calls reported in "
          f"{len(CONFIGURATIONS)} configurations ({again} headers read again), nothing else, "
          f"{len(caught)} of them by refusing the branch or file that no configuration "
          "compiles; every marked branch refused as unread naming what it tests "
          f"({len(marked_branches)}), and every marked file ({len(marked_files)}), nothing "
          f"else; the library list read all {len(listed)} declarations and reported the "
          "undeclared folder and the declared library without sources")
    return 0

if __name__ == "__main__":
    sys.exit(main())
