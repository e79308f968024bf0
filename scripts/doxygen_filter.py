#!/usr/bin/env python3
"""Doxygen input filter for the library headers.

The headers are commented with plain `//` lines written as prose, not in Doxygen's markup.
This filter hands Doxygen every comment line that stands at namespace or class level (not
inside a function body or an initializer) as a documentation line, with the characters that
Doxygen would read as commands or markup escaped outside `code spans`, and marks a header's
opening comment as the file's documentation. Code is passed through unchanged, line for line,
so the line numbers Doxygen reports are the header's own.

A using-declaration or using-directive at namespace scope (a re-export module names the
functions and types of another namespace that way) also becomes an entry of the
namespace's documentation: each run of them adds one list, each name linked to the namespace
that declares it, so the namespace's page shows every name it offers.
"""
import re
import sys

SCOPE_RE = re.compile(r'\b(namespace|class|struct|union|enum)\b|\bextern\s*"C"')
COMMENT_RE = re.compile(r'^(\s*)//(?![/!])(.*)$')
FUNCTION_END_RE = re.compile(r'\)\s*(const|noexcept|override|final|mutable|\s)*$')
ESCAPE_RE = re.compile(r'([\\@<>&#%$"|])')
LIST_ITEM_RE = re.compile(r'\s*([-*+]|\d+\.) ')
SCOPE_SEP_RE = re.compile(r'(?<![\w])::')
DETAIL_RE = re.compile(r'\bnamespace\s+(\w+::)*detail\s*$')
# A specialisation of another library's template (fmt::formatter, std::hash): Doxygen cannot
# place it without that library's headers, and it is explained in prose where it is given.
FOREIGN_RE = re.compile(r'\b(struct|class)\s+(::)?(fmt|std)::')
NAMESPACE_RE = re.compile(r'\bnamespace\s+([\w:]+)\s*$')
# A using line: the name it brings in is a plain name or a literal operator (the namespace of a
# library's literals holds nothing else: `operator""_brevetta`), qualified by the namespaces it
# comes from. Other operators are left out: `using base::operator<<;` only lets the stream
# operator be found beside a namespace's own types, and is no name the namespace offers.
USING_RE = re.compile(r'^\s*using\s+(namespace\s+)?(::)?'
                      r'((?:\w+::)*(?:operator\s*""\s*\w+|\w+))\s*;\s*(//.*)?$')


def escape_text(text):
    # '::' after anything but a name (as in `IO<T>::pure`) would be a request to link a
    # global name.
    return SCOPE_SEP_RE.sub(r'\\::', ESCAPE_RE.sub(r'\\\1', text))


def escape_prose(text):
    parts = text.split('`')
    if len(parts) % 2 == 0:  # an unmatched backtick: no code span on this line
        return escape_text(text)
    for i in range(0, len(parts), 2):
        parts[i] = escape_text(parts[i])
    return '`'.join(parts)


def comment_text(line):
    m = COMMENT_RE.match(line)
    if not m:
        return None
    text = m.group(2)
    return text[1:] if text.startswith(' ') else text


def is_listing(text):
    return text.startswith('  ') and text.strip() != ''


def is_listing_at(lines, n):
    text = comment_text(lines[n]) if n < len(lines) else None
    return text is not None and is_listing(text)


def strip_literals(line):
    """The line's code without string and character literals or a trailing comment."""
    out, i, n = [], 0, len(line)
    while i < n:
        c = line[i]
        if c == '/' and line.startswith('//', i):
            break
        if c in '"\'':
            j = i + 1
            while j < n and line[j] != c:
                j += 2 if line[j] == '\\' else 1
            i = j + 1
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def using_run_end(lines, n):
    """The index of the last using line of the run that starts at line n."""
    end, j = n, n + 1
    while j < len(lines):
        if USING_RE.match(lines[j]):
            end = j
        elif lines[j].strip():
            break
        j += 1
    return end


def using_items(matches):
    """The names of a run of using lines as list items, one per namespace they come from."""
    groups, directives = {}, []
    for m in matches:
        name = m.group(3)
        if m.group(1):
            directives.append('<li>every name of \\ref %s "%s"</li>' % (name, name))
            continue
        where, _, short = name.rpartition('::')
        groups.setdefault(where, []).append('`%s`' % short)
    items = []
    for where, shorts in groups.items():
        # The link goes to the namespace that declares the names (a concept, or a name that is
        # itself brought in there, cannot be the target of a link).
        source = 'from \\ref %s "%s": ' % (where, where) if where else ''
        items.append('<li>%s%s</li>' % (source, ', '.join(shorts)))
    return ''.join(directives + items)


def main(path):
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    stack = []         # one entry per open brace: True for a namespace or class scope
    names = []         # one entry per open brace: the namespace's full name, or None
    run_end = None     # inside a run of using lines: the index of its last one
    statement = ''     # code since the last ';', '{' or '}'
    in_block = False   # inside a /* */ comment
    seen_code = False  # past the header's opening comment
    file_marked = False
    hidden = None      # while inside a hidden block: the depth outside it
    start = None       # the index in out of the line where the current statement began
    out = []
    listing = False    # inside a preformatted run of indented comment lines
    prose_run = False  # inside an indented run that is a list
    for n, line in enumerate(lines):
        m = COMMENT_RE.match(line)
        if m and not in_block and hidden is None and all(stack):
            indent, text = m.group(1), m.group(2)
            if text.startswith(' '):
                text = text[1:]
            suffix = ''
            if not seen_code and not file_marked:
                suffix, file_marked = ' \\file', True  # the opening comment describes the file
            if is_listing(text) and not listing and (prose_run or LIST_ITEM_RE.match(text)):
                # An indented run that opens with a list item is a Markdown list: left as prose.
                prose_run = True
                out.append(indent + '/// ' + escape_prose(text) + suffix)
                continue
            prose_run = False
            if is_listing(text):
                # An indented run (a table of calls, a formula) keeps its layout.
                opening = '' if listing else '<pre>'
                listing = True
                closing = '' if is_listing_at(lines, n + 1) else '</pre>'
                out.append(indent + '/// ' + opening + escape_prose(text) + closing + suffix)
                if closing:
                    listing = False
                continue
            out.append(indent + '/// ' + escape_prose(text) + suffix)
            continue
        prose_run = False
        um = USING_RE.match(line)
        run_doc = None
        if (um and not in_block and hidden is None and stack and all(stack) and names[-1]
                and not statement.strip() and (run_end is None or n > run_end)):
            # The first line of a run of using lines: the list of the run's names follows it
            # on the same line, so that line numbers still match and the declarations stay
            # code (Doxygen resolves names through them).
            run_end = using_run_end(lines, n)
            items = using_items(USING_RE.match(lines[j]) for j in range(n, run_end + 1)
                                if USING_RE.match(lines[j]))
            run_doc = (' /** \\namespace %s Names declared elsewhere and brought in here: '
                       '<ul>%s</ul> */' % (names[-1], items))
        was_hidden = hidden is not None
        code = line
        if in_block:
            if '*/' not in code:
                out.append('' if was_hidden else line)
                continue
            code, in_block = code.split('*/', 1)[1], False
        if code.lstrip().startswith('#'):
            seen_code = True
            out.append(line)
            continue
        code = strip_literals(code)
        while '/*' in code:
            before, rest = code.split('/*', 1)
            if '*/' in rest:
                code = before + ' ' + rest.split('*/', 1)[1]
            else:
                code, in_block = before, True
        if code.strip():
            seen_code = True
            if start is None:
                start = len(out)
        for c in code:
            if c == '{':
                if hidden is None and DETAIL_RE.search(statement):
                    hidden, was_hidden = len(stack), True
                elif hidden is None and FOREIGN_RE.search(statement):
                    hidden, was_hidden = len(stack), True
                    first = start if start is not None else len(out)
                    while first > 0 and out[first - 1].lstrip().startswith('///'):
                        first -= 1  # its comment too, or it would describe what follows
                    for i in range(first, len(out)):
                        out[i] = ''
                stack.append(bool(SCOPE_RE.search(statement)) and
                             not FUNCTION_END_RE.search(statement))
                nm = NAMESPACE_RE.search(statement)
                if nm and not names:
                    names.append(nm.group(1))
                elif nm and names[-1] is not None:
                    names.append(names[-1] + '::' + nm.group(1))
                else:
                    names.append(None)
                statement, start = '', None
            elif c == '}':
                if stack:
                    stack.pop()
                    names.pop()
                if hidden is not None and len(stack) == hidden:
                    hidden = None
                statement, start = '', None
            elif c == ';':
                statement, start = '', None
            else:
                statement += c
        statement += ' '
        # Code private to a module (namespace detail) is left out of the reference; its lines
        # stay as empty lines so that line numbers keep matching the header.
        out.append('' if was_hidden else line)
        if run_doc:
            end = line.index(';') + 1  # before a comment that ends the line
            out[-1] = line[:end] + run_doc + line[end:]
    sys.stdout.write('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
