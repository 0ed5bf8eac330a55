#!/usr/bin/env python3
"""Checks that no function of the named C++ sources is longer than a
newcomer reads at a glance.

  check_function_length.py [--root DIR] [--max LINES] [--list] PATH...

PATH is a folder (every source under it) or a file, from the root. A
function's length is its lines from the first line of its declaration to
its closing brace; a lambda or a local class counts within the function
that holds it. Prints each function longer than --max (80 by default) and
exits 1 when there is one, else 0. --list prints every function with its
length, longest first, and always exits 0.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import SOURCE_SUFFIXES, closing  # noqa: E402

# What may stand between a parameter list's closing bracket and the body.
AFTER_PARAMETERS = re.compile(
    r'\)\s*(?:(?:const|volatile|noexcept|override|final|mutable|&&|&)\s*)*'
    r'(?:->\s*[\w:<>,\s*&]+?)?\s*$')
SCOPE = re.compile(r'(?:^|[^\w])(?:namespace|class|struct|union|enum|extern)\b')


def digit_separator(text, i):
    """Whether the quote at i separates the digits of a number (1'000)."""
    m = re.search(r'[\w\']+$', text[:i])
    return bool(m and m.group(0)[0].isdigit() and i + 1 < len(text) and text[i + 1].isalnum())


def strip_code(text):
    """The text with comments, preprocessor lines and the insides of string
    and character literals blanked, offsets and lines kept."""
    out, i, n = [], 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and text[i:].lstrip(' \t').startswith('#'):
            # A preprocessor line, with its continuations.
            j = i
            while True:
                k = text.find('\n', j)
                k = n if k < 0 else k
                if k > 0 and text[k - 1] == '\\' and k < n:
                    j = k + 1
                    continue
                break
            out.append(re.sub(r'[^\n]', ' ', text[i:k]))
            i = k
            continue
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            # A raw string: R"delimiter( ... )delimiter"
            open_paren = text.find('(', i + 2)
            delimiter = text[i + 2:open_paren]
            j = text.find(')' + delimiter + '"', open_paren)
            j = n if j < 0 else j + len(delimiter) + 2
            out.append('""' + re.sub(r'[^\n]', ' ', text[i + 2:j]))
            i = j
            at_line_start = False
            continue
        elif c in '"\'' and not (c == '\'' and digit_separator(text, i)):
            # A literal; a quote right after a digit is a digit separator.
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + re.sub(r'[^\n]', ' ', text[i + 1:j]) + c)
            i = j + 1
            at_line_start = False
            continue
        else:
            out.append(c)
            if c == '\n':
                at_line_start = True
            elif not c.isspace():
                at_line_start = False
            i += 1
            continue
        out.append(re.sub(r'[^\n]', ' ', text[i:j]))
        i = j
    return ''.join(out)


def without_template(header):
    """A declaration's header without its template parameters, whose
    "class" declares no class."""
    return re.sub(r'\btemplate\s*<(?:[^<>]|<[^<>]*>)*>', ' ', header)


def function_name(header):
    """The name declared by a function's header: the name before its
    parameter list (the first bracket that follows a name), qualified as
    written."""
    header = without_template(header)
    for m in re.finditer(r'(operator\s*\(\s*\)|operator\s*[^\s\w(]+|operator\s+[\w:]+|~?[\w:]+(?:<[^()]*>)?|\[[^\]]*\])\s*\(',
                         header):
        name = ' '.join(m.group(1).split())
        if name not in ('__attribute__', 'alignas', 'decltype', '__declspec'):
            return name
    return '?'


def functions(code):
    """(name, first line, last line) of every function of the code that no
    other function holds."""
    found = []
    line_of = []
    line = 1
    for ch in code:
        line_of.append(line)
        if ch == '\n':
            line += 1

    def scan(begin, end):
        statement = begin  # where the current declaration starts
        initializers = False
        i = begin
        while i < end:
            c = code[i]
            if c in ';':
                statement, initializers = i + 1, False
            elif c == '}':
                statement, initializers = i + 1, False
            elif c == '{':
                header = code[statement:i]
                stripped = header.rstrip()
                close = closing(code, i)
                body = False
                if initializers:
                    # Within a constructor's initializer list a brace after
                    # a member's name initializes it; one after a closing
                    # bracket opens the body.
                    body = stripped.endswith((')', '}'))
                    if not body:
                        i = close + 1
                        continue
                elif AFTER_PARAMETERS.search(header) and not re.search(r'=\s*\[', header) \
                        and not SCOPE.search(without_template(header).split('(', 1)[0]):
                    body = True
                elif re.search(r'\)\s*(?:noexcept\s*)?:\s*[\w:]+\s*$', stripped) and '(' in header:
                    # A constructor whose first member is initialized with
                    # braces.
                    initializers = True
                    i = close + 1
                    continue
                if body:
                    first = statement + (len(header) - len(header.lstrip()))
                    found.append((function_name(stripped), line_of[first], line_of[close]))
                    statement, initializers = close + 1, False
                    i = close + 1
                    continue
                if SCOPE.search(without_template(header)):
                    # A namespace, a class or an extern block: its functions
                    # are found inside it.
                    scan(i + 1, close)
                statement, initializers = close + 1, False
                i = close + 1
                if code[statement:statement + 1] == ';':
                    statement += 1
                continue
            elif c == ':' and not initializers:
                # An access label ends nothing but starts the next
                # declaration; a constructor's initializer list starts
                # after its parameters.
                if re.fullmatch(r'\s*(?:public|private|protected)\s*', code[statement:i]):
                    statement = i + 1
                elif re.search(r'\)\s*(?:noexcept\s*)?$', code[statement:i]) and code[i + 1:i + 2] != ':' \
                        and code[i - 1:i] != ':':
                    initializers = True
            i += 1

    scan(0, len(code))
    return found


def sources(root, paths):
    for path in paths:
        full = os.path.join(root, path)
        if os.path.isfile(full):
            yield path
            continue
        if not os.path.isdir(full):
            raise SystemExit('%s: no such file or folder under %s' % (path, root))
        for directory, dirs, files in os.walk(full):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, '/')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument('--root', default=here)
    parser.add_argument('--max', type=int, default=80)
    parser.add_argument('--list', action='store_true')
    parser.add_argument('paths', nargs='+')
    args = parser.parse_args()
    rows = []
    for path in sources(args.root, args.paths):
        with open(os.path.join(args.root, path), encoding='utf-8', errors='replace') as f:
            code = strip_code(f.read())
        for name, first, last in functions(code):
            rows.append((last - first + 1, path, first, name))
    if args.list:
        for length, path, first, name in sorted(rows, key=lambda r: (-r[0], r[1], r[2])):
            print('%5d %s:%d %s' % (length, path, first, name))
        return 0
    long_ones = [r for r in rows if r[0] > args.max]
    for length, path, first, name in long_ones:
        print('%s:%d: %s is %d lines long; split it into named steps of at most %d'
              % (path, first, name, length, args.max))
    if long_ones:
        print('%d function(s) over %d lines' % (len(long_ones), args.max))
        return 1
    print('every function is at most %d lines' % args.max)
    return 0


if __name__ == '__main__':
    sys.exit(main())
