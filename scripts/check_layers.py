#!/usr/bin/env python3
"""Checks the layering: every #include of every source file against the
checked list (layers.txt), and the list against the CMake graph.

  check_layers.py [--root DIR] [--list FILE] [--cmake-graph FILE]

--cmake-graph names the file the configure step writes (one line per folder
library: "folder|target|dependency,dependency"); each library's list entry
must then name exactly the folders its library links, directly or not.

That the product names its ids is checked by check_ids.py beside it.

A header of a product folder that an entry of the list names alone (an id
header the lower layers see, "resources/StringIds.h") must hold constants
only: no include of the project, no function, no class, so that a folder
that sees it needs nothing of the folder's library.
Within the generators (GENERATORS, pdl/) a language's folder (pdl/pcl5e,
pdl/pclxl, pdl/postscript) includes its own headers and the shared ones
beside it, never another language's.

Within the generators no class declares a Put* member (a header of pdl/
declaring "void PutPen(" or the like): a part that reports to the sent
record what another part wrote leaves the record without an owner; the
state cell that holds a value writes its instruction itself. The output's
writers (headers named *Stream.h or *Formatter.h) put bytes and are not
setters. A setter still left is listed (PUT_SETTERS_LEFT) and tolerated;
an entry no longer declared is reported too, so that the list only
shrinks.

Across the product (every folder but tests/ and bench/) the parts include
one another in one direction only: a part is a header with the sources that
implement it (its own-named source, or a source that defines members of its
class in the same folder), a part includes another when one of its files
does, and a circle of parts is reported with the includes that close it. A
circle still open is listed (OPEN_CIRCLES) and tolerated; an entry that no
longer is a circle is reported too, so that the list only shrinks.
Prints every violation and exits 1 when there is one, else 0.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c')
# Folders whose files are not sources of the project.
SKIPPED = ('build', '.git', 'tests/fixtures', 'tests/fuzz/corpus', 'docs', 'scripts', 'cmake')
# The name by which the files of a folder are included, where it is not the
# folder's own path.
INCLUDE_NAME = {
    'win32': 'win32',
    'win32/include': 'win32',
    'win32/testing': 'w32test',
    'win32/admin': 'w32host',
    'win32/internal': 'w32detail',
    'tests/support': 'support',
    'tests': None,
}
# Where the headers of an include name live, where it is not the folder of
# the same name.
HEADER_ROOT = {
    'win32': 'win32/include/win32',
    'w32test': 'win32/testing/w32test',
    'w32host': 'win32/admin/w32host',
    'w32detail': 'win32/internal/w32detail',
    'support': 'tests/support',
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_list(path):
    rules = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if ':' not in line:
                raise SystemExit('%s:%d: expected "folder: folders..."' % (path, number))
            folder, allowed = line.split(':', 1)
            folder = folder.strip().rstrip('/')
            if folder in rules:
                raise SystemExit('%s:%d: %s is listed twice' % (path, number, folder))
            rules[folder] = allowed.split()
    return rules


def folder_of(path, rules):
    best = None
    for folder in rules:
        if (path == folder or path.startswith(folder + '/')) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def target_of(include):
    parts = include.split('/')
    if len(parts) < 2:
        return None
    if parts[0] == 'ui' and len(parts) > 2:
        return 'ui/' + parts[1]
    return parts[0]


def sources(root):
    for directory, dirs, files in os.walk(root):
        relative = os.path.relpath(directory, root)
        relative = '' if relative == '.' else relative.replace(os.sep, '/')
        dirs[:] = sorted(d for d in dirs
                         if not any((relative + '/' + d).lstrip('/') == s or
                                    (relative + '/' + d).lstrip('/').startswith(s + '/') for s in SKIPPED)
                         and not d.startswith('build'))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield (relative + '/' + name).lstrip('/')


def check_includes(root, rules):
    problems = []
    names = {INCLUDE_NAME.get(f, f) for f in rules} - {None}
    names |= {'w32test', 'w32detail', 'w32host', 'support'}
    for path in sources(root):
        folder = folder_of(path, rules)
        if folder is None:
            problems.append('%s: its folder is not in the layer list' % path)
            continue
        if folder.startswith('tests') and path.endswith(('.h', '.hpp')) and folder != 'tests/support':
            problems.append('%s: test helpers belong in tests/support (included as "support/...")' % path)
        own = INCLUDE_NAME.get(folder, folder)
        allowed = set(rules[folder])
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                include = m.group(2)
                target = target_of(include)
                if m.group(1) == '"' and target is None:
                    problems.append('%s:%d: "%s" names no folder; include headers as "folder/Header.h"'
                                    % (path, number, include))
                    continue
                if target not in names:
                    if m.group(1) == '"':
                        problems.append('%s:%d: "%s" is in no folder of the layer list' % (path, number, include))
                    continue  # a system or third-party header
                if not (target == own or target in allowed or include in allowed):
                    problems.append('%s:%d: %s may not include "%s"' % (path, number, folder, include))
                    continue
                # The header must be where its name says, not found beside
                # the includer under a name that looks like a product header.
                where = HEADER_ROOT.get(target, target) + include[len(target):]
                if m.group(1) == '"' and not os.path.isfile(os.path.join(root, where)):
                    problems.append('%s:%d: "%s" is no header of %s' % (path, number, include, target))
    return problems


def strip_code(text):
    """The text with comments blanked and string and character literals
    emptied, offsets and lines kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
        elif text[i] in '"\'':
            j = i + 1
            while j < n and text[j] != text[i] and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i] + re.sub(r'[^\n]', ' ', text[i + 1:j]) + text[i:i + 1])
            i = j + 1
            continue
        else:
            out.append(text[i])
            i += 1
            continue
        out.append(re.sub(r'[^\n]', ' ', text[i:j]))
        i = j
    return ''.join(out)


def closing(text, start):
    """The offset of the bracket that closes the one opened at start (the
    end of the text when it is never closed)."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] in '([{':
            depth += 1
        elif text[i] in ')]}':
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def check_named_headers(root, rules):
    """Every header of a product folder that an entry names alone holds
    constants only."""
    problems = []
    stand_in = set(HEADER_ROOT) | {'win32'}
    named = sorted({(name, folder) for folder, allowed in rules.items() for name in allowed
                    if name.endswith(('.h', '.hpp')) and target_of(name) not in stand_in})
    for name, folder in named:
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            problems.append('%s: the entry of %s names it, but there is no such header' % (name, folder))
            continue
        with open(path, encoding='utf-8', errors='replace') as f:
            code = strip_code(f.read())
        if re.search(r'^\s*#\s*include\s*"', code, re.M):
            problems.append('%s: named alone by the entry of %s, it may include nothing of the project' % (name, folder))
        rest = re.sub(r'^\s*#.*$', '', code, flags=re.M)
        rest = re.sub(r'(?:inline\s+)?(?:static\s+)?constexpr\s+[\w:]+\s+\w+\s*=\s*[^;{}]+;', '', rest)
        rest = re.sub(r'namespace\s+\w+\s*\{|\}', '', rest)
        if rest.strip():
            problems.append('%s: named alone by the entry of %s, it must hold constants only, not "%s"'
                            % (name, folder, ' '.join(rest.split())[:60]))
    return problems


# The generators' folder and its language folders.
GENERATORS = 'pdl'
LANGUAGES = ('pdl/pcl5e', 'pdl/pclxl', 'pdl/postscript')
# Put* setters of the generators still declared: (header, name). The check
# tolerates these; it fails on any other, and on an entry no longer
# declared, so that the list only shrinks.
PUT_SETTERS_LEFT = [
    ('pdl/pcl5e/GPcl5eDrawingState.h', 'PutImagePalette'),
    ('pdl/pcl5e/GPcl5eDrawingState.h', 'PutPenColour'),
    ('pdl/pcl5e/GPcl5eMode.h', 'PutPaper'),
    ('pdl/pcl5e/GPcl5eSentState.h', 'PutRasterOperation'),
]
# A member declared with a return type before its Put* name.
PUT_SETTER = re.compile(r'^\s*(?:(?:virtual|static|inline|constexpr)\s+)*[\w:<>]+[\s*&]+(Put[A-Z]\w*)\s*\(', re.M)
# Folders outside the product, whose parts the circle check leaves alone.
NOT_PRODUCT = ('tests', 'bench')
# Include circles of the project's tree still open: each the set of parts
# that reach one another. The check tolerates a circle listed here; it fails
# on any other circle, and on an entry that is no longer a circle (or has
# shrunk), so that the list only shrinks.
OPEN_CIRCLES = []


def header_path(include):
    """The path under the root of a header included by this name."""
    first, _, rest = include.partition('/')
    if first in HEADER_ROOT and rest:
        return HEADER_ROOT[first] + '/' + rest
    return include


def part_of(path, includes, texts):
    """The part a file of the product belongs to: a header is its own part;
    a source belongs to the header of its name, else to the included header
    of its own folder whose class it defines most members of (a definition
    starts a line: "void GState::Draw(", "GState::GState("), else to itself.
    Naming a class's members (its ids, its constants, its static calls)
    makes a source no part of that class, and no source implements a class
    of another folder."""
    stem, suffix = os.path.splitext(path)
    if suffix in ('.h', '.hpp'):
        return path
    for s in ('.h', '.hpp'):
        if stem + s in texts:
            return stem + s
    best, most = None, 0
    for include in includes:
        if include not in texts or os.path.dirname(include) != os.path.dirname(path):
            continue
        name = os.path.splitext(os.path.basename(include))[0]
        count = len(re.findall(r'^(?:[^\s#/][^;{}()]*\s[*&]?)?' + re.escape(name) + r'::~?\w+\s*\(',
                               texts[path], re.M))
        if count > most:
            best, most = include, count
    return best or path


def check_generators(root):
    """Language folders of the generators that include one another."""
    problems = []
    for path in sources(root):
        own = next((l for l in LANGUAGES if path.startswith(l + '/')), None)
        if own is None:
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            lines = f.read().split('\n')
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) != '"':
                continue
            other = next((l for l in LANGUAGES if m.group(2).startswith(l + '/')), None)
            if other is not None and other != own:
                problems.append('%s:%d: %s may not include "%s" (another language)' % (path, number, own, m.group(2)))
    return problems


def check_put_setters(root, left=()):
    """Put* members declared in the generators' headers (but the output's
    writers), but those still listed; and listed ones no longer declared."""
    problems, found = [], set()
    for path in sources(root):
        if not path.startswith(GENERATORS + '/') or not path.endswith('.h'):
            continue
        if path.endswith('Stream.h') or path.endswith('Formatter.h'):
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            code = strip_code(f.read())
        for m in PUT_SETTER.finditer(code):
            name = m.group(1)
            found.add((path, name))
            if (path, name) not in left:
                problems.append('%s:%d: declares the setter %s: a state cell owns its values and writes its own '
                                'instructions (emit-if-different verbs), no part reports what it wrote'
                                % (path, code.count('\n', 0, m.start(1)) + 1, name))
    for path, name in left:
        if (path, name) not in found:
            problems.append('%s: %s is listed as a setter still left, but is no longer declared; '
                            'take the entry off the list' % (path, name))
    return problems


def check_circles(root, open_circles=()):
    """Include circles among the product's parts, but those still listed
    open; and listed circles that are closed no longer."""
    problems = []
    texts, includes = {}, {}
    for path in sources(root):
        if path.split('/', 1)[0] not in NOT_PRODUCT:
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                texts[path] = f.read()
    for path, text in texts.items():
        includes[path] = []
        for number, line in enumerate(text.split('\n'), 1):
            m = INCLUDE.match(line)
            if m and m.group(1) == '"':
                target = header_path(m.group(2))
                if target in texts:
                    includes[path].append((target, number))
    parts = {p: part_of(p, [i for i, _ in includes[p]], texts) for p in texts}
    # part -> {included part: (file, line) of the first include}
    edges = {}
    for path, found in includes.items():
        edges.setdefault(parts[path], {})
        for include, number in found:
            target = parts.get(include, include)
            if target != parts[path]:
                edges[parts[path]].setdefault(target, (path, number))
    listed = {frozenset(c) for c in open_circles}
    seen = set()
    for component, circle in circles(edges):
        if frozenset(component) in listed:
            seen.add(frozenset(component))
            continue
        steps = ['%s:%d includes %s' % (edges[a][b][0], edges[a][b][1], b)
                 for a, b in zip(circle, circle[1:] + circle[:1])]
        problems.append('%s: the parts %s include one another in a circle (%s)%s'
                        % (circle[0], ' -> '.join(circle + circle[:1]), '; '.join(steps),
                           '' if len(component) == len(circle) else
                           '; all of %s reach one another' % ' '.join(sorted(component))))
    for entry in open_circles:
        if frozenset(entry) not in seen:
            problems.append('%s: listed as an open include circle, but the parts %s no longer form one; '
                            'take the entry off the list' % (sorted(entry)[0], ' '.join(sorted(entry))))
    return problems


def circles(edges):
    """For each set of nodes that reach one another (Tarjan's strongly
    connected components), the set and one circle (a list of nodes) in it."""
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append((sorted(component), shortest_circle(sorted(component)[0], set(component), edges)))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def shortest_circle(start, members, edges):
    """The shortest path from start back to it within the members."""
    previous, queue = {start: None}, [start]
    for v in queue:
        for w in sorted(edges.get(v, {})):
            if w == start:
                path = [v]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return path[::-1]
            if w in members and w not in previous:
                previous[w] = v
                queue.append(w)
    return [start]


def check_cmake(graph_path, rules):
    problems = []
    folders, deps = {}, {}
    with open(graph_path, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            folder, target, depends = line.split('|')
            folders[target] = folder
            deps[folder] = [d for d in depends.split(',') if d]
    for folder in deps:
        closure, stack = set(), list(deps[folder])
        while stack:
            target = stack.pop()
            if target not in folders or folders[target] in closure:
                continue
            closure.add(folders[target])
            stack.extend(deps[folders[target]])
        listed = {f for f in rules.get(folder, []) if f in deps}
        if folder not in rules:
            problems.append('%s: a library folder missing from the layer list' % folder)
        elif listed != closure:
            problems.append('%s: the list allows %s but the library links %s' %
                            (folder, ' '.join(sorted(listed)) or 'nothing',
                             ' '.join(sorted(closure)) or 'nothing'))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument('--root', default=here)
    parser.add_argument('--list', default=None)
    parser.add_argument('--cmake-graph', default=None)
    args = parser.parse_args()
    rules = read_list(args.list or os.path.join(args.root, 'layers.txt'))
    problems = (check_includes(args.root, rules) +
                check_named_headers(args.root, rules))
    # The open circles are the project's own: a tree elsewhere (the
    # self-test's) has none.
    own_tree = os.path.realpath(args.root) == os.path.realpath(here)
    problems += check_generators(args.root) + check_circles(args.root, OPEN_CIRCLES if own_tree else ())
    problems += check_put_setters(args.root, PUT_SETTERS_LEFT if own_tree else ())
    if args.cmake_graph:
        problems += check_cmake(args.cmake_graph, rules)
    for p in problems:
        print(p)
    if problems:
        print('%d layering problem(s); the list is layers.txt' % len(problems))
        return 1
    print('layering holds')
    return 0


if __name__ == '__main__':
    sys.exit(main())
