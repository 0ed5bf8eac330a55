#!/usr/bin/env python3
"""Checks the layering: every #include of every source file against the
checked list (layers.txt), and the list against the CMake graph.

  check_layers.py [--root DIR] [--list FILE] [--cmake-graph FILE]

--cmake-graph names the file the configure step writes (one line per folder
library: "folder|target|dependency,dependency"); each library's list entry
must then name exactly the folders its library links, directly or not.

It also checks that the product names its ids. Every family of ids has one
header (ID_HEADERS) and only there is an id written as a number. Elsewhere in
the product (the folders of the list but the stand-in and the tests) these
places must name an id, not write one:

  query calls      the id argument of a settings query: the second argument
                   of Find, FindPath (every element of its list), NumberAt,
                   NumberOr, ShortAt, ShortOr and TextAt, called plainly or
                   through GSettingQuery::, and the first argument of any
                   call whose name ends in "ById" and of ForFeatureId; the
                   id of the other readers and writers of settings
                   (ID_CALLS: the job's options JobOption, JobOptionOr,
                   FindJobOption, the job set-up's OptionAt...;
                   QUALIFIED_ID_CALLS: GSettingValue's Get, GetOr, Set...,
                   also under a file's own name for the class, "using SV =
                   GSettingValue;");
  attribute calls  an argument "&name" of any call: the model takes an id
                   by its address (GValueAttribute(value, &id));
  control rows     both numbers of every row of a GControlRow table but its
                   closing {0, 0} and a help column of -1 (no help), the
                   first number of every row of an IMAGE_RESOURCE_CONTROL
                   table, and the first argument of a dialog template's
                   Page(...);
  string ids       the first argument of the string loaders LoadUIString,
                   LoadedUIString, LoadResourceString and
                   LoadUIStringService and the second of LoadStringW; the
                   first argument of a GResourceMapping (the string that
                   names the tray or bin it maps); and the argument after
                   a setting whose value is a string id (STRING_SETTINGS:
                   Value(kBundles, id), SetSheetValue(s, kBundles, id));
  pictures and     the argument of MAKEINTRESOURCEW (what LoadBitmapW,
  cursors          LoadCursorW, LoadImageW and DialogBoxParamW take), the
                   picture (and mask, but for 0) of the UI's bitmap
                   loaders and drawers, the ids the resources make their
                   pictures under (PictureEntry, MaskEntry), the cursors
                   the host adds (AddResourceBitmaps), and the first field
                   of every row of a picture table (PICTURE_TABLES).

Such a place is rejected when it holds a numeric literal, or a name that
the file (or its header or source of the same name) defines as a numeric
literal other than 0 (0 is the model's "no id"); in a sum (id + offset,
the runs of ids read by offset) its first term counts. A constant may not
copy an id either: one defined as a number under the name that an id
header gives that number.

The print-side instance's protocol setters (PROTOCOL_SETTERS: the
pending document, the pending page, in a page) keep the order of a job's
calls; only the job's one entry point (PROTOCOL_OWNER, GPrintJob) calls
them. A call anywhere else in the product (the folders of the list but the
stand-in and the tests, which drive the instance itself), through an
object or plainly from a class derived from the instance, is reported.

A header of a product folder that an entry of the list names alone (an id
header the lower layers see, "resources/StringIds.h") must hold constants
only: no include of the project, no function, no class, so that a folder
that sees it needs nothing of the folder's library.
Within the generators (GENERATORS, pdl/) a language's folder (pdl/pcl5e,
pdl/pclxl, pdl/postscript) includes its own headers and the shared ones
beside it, never another language's.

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


# The one header of each id family; only these write ids as numbers.
ID_HEADERS = ('model/GFeatureIds.h', 'model/GGeneratorClassIds.h', 'model/GPaperIds.h', 'resources/ControlIds.h',
              'resources/DialogIds.h', 'resources/StringIds.h', 'resources/HelpIds.h', 'resources/PictureIds.h',
              'resources/CursorIds.h')
# Folders whose ids are not checked: the stand-in has its own numbers, the
# tests and benchmarks may set up what they exercise with any number, and the
# sample extension is a module of its own with its own resources.
ID_UNCHECKED = ('win32', 'tests', 'bench', 'host/sampleext')
NUMBER = r'-?\s*(?:0[xX][0-9A-Fa-f]+|\d+)[uUlL]*'
LITERAL = re.compile(r'^\(?\s*' + NUMBER + r'\s*\)?$')
QUERY_CALLS = ('Find', 'FindPath', 'NumberAt', 'NumberOr', 'ShortAt', 'ShortOr', 'TextAt')
# Calls that take an id, by name: (argument index, what it is, whether a
# literal 0 may stand for "none" there).
ID_CALLS = {
    # The print side's readers and writers of a settings group's entries.
    'CopyInto': [(2, 'the copy CopyInto', False)],
    'ValueIn': [(1, 'the value ValueIn', False)],
    'SetValueIn': [(1, 'the value SetValueIn', False)],
    'ChildWithId': [(1, 'the child ChildWithId', False)],
    'HasChild': [(1, 'the child HasChild', False)],
    'OptionHolder': [(2, 'the option OptionHolder', False)],
    'CapabilityBits': [(1, 'the capability CapabilityBits', False)],
    # The job's options, wherever the settings keep them.
    'JobOption': [(0, 'the job option JobOption', False)],
    'JobOptionOr': [(0, 'the job option JobOptionOr', False)],
    'FindJobOption': [(1, 'the job option FindJobOption', False)],
    # The job set-up's reader of one option of a settings section.
    'OptionAt': [(1, 'the job set-up option OptionAt', False)],
    # The paper id of a medium looked up or made.
    'FindMedia': [(0, 'the paper of FindMedia', False)],
    'CreateMediaForPaper': [(0, 'the paper of CreateMediaForPaper', False)],
    'MakeCustomMedia': [(0, 'the paper of MakeCustomMedia', False)],
    'ReferenceMedium': [(1, 'the paper of ReferenceMedium', False)],
    'MeasurePixels': [(0, 'the paper of MeasurePixels', False)],
    'CustomExtent': [(1, 'the paper of CustomExtent', False)],
    'CustomLimit': [(0, 'the paper of CustomLimit', False)],
    # The dialog of a timed message, and the mode of a sheet (0: the whole
    # sheet).
    'CreateTimedMessage': [(0, 'the dialog of CreateTimedMessage', False)],
    'GTimedDialog': [(0, 'the dialog of GTimedDialog', False)],
    'OpenSheet': [(1, 'the sheet mode of OpenSheet', True)],
    'LoadUIString': [(0, 'the string load LoadUIString', False)],
    'LoadedUIString': [(0, 'the string load LoadedUIString', False)],
    'LoadResourceString': [(0, 'the string load LoadResourceString', False)],
    'LoadUIStringService': [(0, 'the string load LoadUIStringService', False)],
    'LoadStringW': [(1, 'the string load LoadStringW', False)],
    # A mapping without a name has the string 0.
    'GResourceMapping': [(0, 'the resource mapping\'s string', True)],
    # The resource a platform loader (LoadBitmapW, LoadCursorW, LoadImageW,
    # DialogBoxParamW) takes.
    'MAKEINTRESOURCEW': [(0, 'the resource MAKEINTRESOURCEW', False)],
    # The UI's picture loaders and drawers; a mask of 0 is none.
    'LoadUIBitmap': [(0, 'the picture load LoadUIBitmap', False)],
    'GetBitmapSize': [(0, 'the picture of GetBitmapSize', False)],
    'DrawControlBitmap': [(1, 'the picture of DrawControlBitmap', False), (2, 'the mask of DrawControlBitmap', True)],
    'DrawBitmapPlain': [(3, 'the picture of DrawBitmapPlain', False)],
    'DrawBitmapOnFace': [(3, 'the picture of DrawBitmapOnFace', False)],
    'DrawBitmapMasked': [(3, 'the picture of DrawBitmapMasked', False), (4, 'the mask of DrawBitmapMasked', True)],
    'OverlayBitmap': [(3, 'the picture of OverlayBitmap', False)],
    'DrawBindingPicture': [(1, 'the picture of DrawBindingPicture', False)],
    # The pictures the resources make, and the cursors the host adds with
    # them (every element of the list).
    'PictureEntry': [(0, 'the picture PictureEntry', False)],
    'MaskEntry': [(0, 'the picture MaskEntry', False)],
    'AddResourceBitmaps': [(3, 'the cursors of AddResourceBitmaps', False)],
}
# Calls that take an id only under their class's name (their own names are
# too common to find alone): (argument index, what it is, whether a literal 0
# may stand for "none").
QUALIFIED_ID_CALLS = {
    'GSettingValue::Get': [(1, 'the setting GSettingValue::Get', False)],
    'GSettingValue::Get16': [(1, 'the setting GSettingValue::Get16', False)],
    'GSettingValue::GetOr': [(1, 'the setting GSettingValue::GetOr', False)],
    'GSettingValue::Set': [(1, 'the setting GSettingValue::Set', False)],
    'GSettingValue::GetText': [(1, 'the setting GSettingValue::GetText', False)],
    'GSettingValue::SetText': [(1, 'the setting GSettingValue::SetText', False)],
}
# Settings whose value is a string id.
STRING_SETTINGS = ('kBundles', 'kModelQuickSetName', 'kQualityPreset2Label')
# A call: its name, not a member of an object, optionally qualified.
CALL = re.compile(r'(?<![\w.>])(?:\w+::)*(\w+)\s*\(')
MEMBER_CALL = re.compile(r'(?:\.|->|::|\b)(\w+ById|ForFeatureId)\s*\(')
# A call of a function that takes an id, plain or as a member.
ID_CALL = re.compile(r'(?:\.|->|::|\b)(' + '|'.join(ID_CALLS) + r')\s*\(')
QUALIFIED_ID_CALL = re.compile(r'(?<![\w:])(' + '|'.join(QUALIFIED_ID_CALLS) + r')\s*\(')
# A file's own name for a class of the qualified calls ("using SV =
# GSettingValue;"): its calls under that name take the same ids.
CLASS_ALIAS = re.compile(r'\busing\s+(\w+)\s*=\s*(?:::)?(' +
                         '|'.join(sorted({n.split('::')[0] for n in QUALIFIED_ID_CALLS})) + r')\s*;')
# Tables whose rows name ids: control rows and dialog templates' controls,
# and the pictures of the printer's layers and of the bindings (the first
# field of each row).
PICTURE_TABLES = ('PictureLayer', 'PictureLayerPaint', 'BindingPicture')
TABLE = re.compile(r'\b(GControlRow|IMAGE_RESOURCE_CONTROL|' + '|'.join(PICTURE_TABLES) +
                   r')\s+\w+\s*\[\s*\w*\s*\]\s*=\s*\{')
CONSTANT = re.compile(r'\b(?:constexpr|const)\s+(?:std::)?(u?int(?:8|16|32|64)_t|int|unsigned|short|long|'
                      r'DWORD|UINT|WORD|INT|LONG|ULONG|SHORT|USHORT|RWClassID)\s+(\w+)\s*=\s*(' + NUMBER + r')\s*;')
# An array of integers with its elements, and an array whose name says it
# holds ids ("kDeviceIds").
ARRAY = re.compile(r'\b(?:u?int(?:8|16|32|64)_t|int|unsigned|short|long|DWORD|UINT|WORD|INT|LONG|ULONG|SHORT|USHORT|'
                   r'RWClassID)\s+(?:const\s+)?(\w+)\s*\[[^\]\[;]*\]\s*=\s*\{')
ID_ARRAY = re.compile(r'(?<!Class)Ids$')
# A range-based for: for (declaration : range).
RANGE_FOR = re.compile(r'\bfor\s*\(')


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


def split_arguments(text, start):
    """The top-level pieces (text, offset) of the bracket opened at start."""
    depth, pieces, begin = 0, [], start + 1
    for i in range(start, len(text)):
        c = text[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                pieces.append((text[begin:i], begin))
                return pieces
        elif c == ',' and depth == 1:
            pieces.append((text[begin:i], begin))
            begin = i + 1
    return pieces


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


def statement_end(text, start):
    """The end of the statement that begins at start: a block, or up to its
    semicolon (a block inside it ends it)."""
    depth = 0
    for i in range(start, len(text)):
        c = text[i]
        if c == '{' and depth == 0:
            return closing(text, i) + 1
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth < 0:
                return i
        elif c == ';' and depth == 0:
            return i + 1
    return len(text)


def range_for(text, start):
    """(variable, range, range offset, body start, body end) of the for
    statement whose bracket opens at start, or None when it is no range-based
    for over a single variable."""
    close = closing(text, start)
    depth = 0
    for i in range(start + 1, close):
        c = text[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        elif c == ';' and depth == 0:
            return None
        elif c == ':' and depth == 0 and text[i - 1] != ':' and text[i + 1] != ':':
            variable = re.search(r'(\w+)\s*$', text[start + 1:i])
            if variable is None or '[' in text[start + 1:i]:
                return None
            return variable.group(1), text[i + 1:close], i + 1, close + 1, statement_end(text, close + 1)
    return None


def number_of(text):
    """The value of a numeric literal as C++ writes it."""
    return int(text.replace(' ', '').rstrip('uUlL'), 0)


def first_term(text):
    """The first term of a sum or difference (the id of "kFirst + n"), else
    the text itself."""
    depth = 0
    for i, c in enumerate(text):
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        elif depth == 0 and i > 0 and c in '+-' and text[i + 1:i + 2] not in ('>', c) and text[i - 1] != c:
            return text[:i].strip()
    return text


def id_places(code):
    """(offset, text, what) of every place that must name an id."""
    places = []
    calls = [(m, ID_CALLS[m.group(1)]) for m in ID_CALL.finditer(code)]
    calls += [(m, QUALIFIED_ID_CALLS[m.group(1)]) for m in QUALIFIED_ID_CALL.finditer(code)]
    for alias in CLASS_ALIAS.finditer(code):
        members = {name.split('::', 1)[1]: arguments for name, arguments in QUALIFIED_ID_CALLS.items()
                   if name.split('::', 1)[0] == alias.group(2)}
        aliased = re.compile(r'(?<![\w:])' + alias.group(1) + r'::(' + '|'.join(members) + r')\s*\(')
        calls += [(m, members[m.group(1)]) for m in aliased.finditer(code)]
    for m, arguments in calls:
        args = split_arguments(code, m.end() - 1)
        for index, what, zero in arguments:
            if len(args) <= index or not args[index][0].strip() or (zero and args[index][0].strip() == '0'):
                continue
            arg, at = args[index]
            if arg.strip().startswith('{'):
                places += [(o, a, what) for a, o in split_arguments(code, at + arg.index('{')) if a.strip()]
            else:
                places.append((at, arg, what))
    for m in CALL.finditer(code):
        name = m.group(1)
        if name in ID_CALLS:
            continue
        if name not in QUERY_CALLS:
            args = split_arguments(code, m.end() - 1)
            for k in range(len(args) - 1):
                if args[k][0].strip().split('::')[-1] in STRING_SETTINGS and args[k + 1][0].strip():
                    places.append((args[k + 1][1], args[k + 1][0], 'the value of ' + args[k][0].strip()))
            continue
        args = split_arguments(code, m.end() - 1)
        if len(args) < 2:
            continue
        arg, at = args[1]
        if name == 'FindPath' and arg.strip().startswith('{'):
            brace = at + arg.index('{')
            places += [(o, a, 'the query ' + name) for a, o in split_arguments(code, brace)]
        else:
            places.append((at, arg, 'the query ' + name))
    for m in MEMBER_CALL.finditer(code):
        args = split_arguments(code, m.end() - 1)
        if args and args[0][0].strip():
            places.append((args[0][1], args[0][0], 'the call ' + m.group(1)))
    for m in re.finditer(r'[(,]\s*&\s*((?:\w+::)*\w+)\s*(?=[,)])', code):
        places.append((m.start(1), m.group(1), 'by address'))
    for m in TABLE.finditer(code):
        for row, at in split_arguments(code, m.end() - 1):
            row_start = row.find('{')
            if row_start < 0:
                continue
            fields = split_arguments(code, at + row_start)
            if m.group(1) == 'GControlRow':
                if len(fields) == 2 and all(f.strip() == '0' for f, _ in fields):
                    continue
                places.append((fields[0][1], fields[0][0], 'a control row'))
                if len(fields) > 1 and fields[1][0].strip() != '-1':
                    places.append((fields[1][1], fields[1][0], 'a control row\'s help id'))
            elif fields and m.group(1) == 'IMAGE_RESOURCE_CONTROL':
                places.append((fields[0][1], fields[0][0], 'a dialog template\'s control'))
            elif fields:
                places.append((fields[0][1], fields[0][0], 'a picture table\'s bitmap'))
    for m in re.finditer(r'(?<![\w.>])Page\s*\(', code):
        args = split_arguments(code, m.end() - 1)
        if len(args) >= 2:
            places.append((args[0][1], args[0][0], 'a dialog template'))
    places += listed_ids(code, places)
    # One report per place, however many ways reach it.
    seen = set()
    return [p for p in places if p[0] not in seen and not seen.add(p[0])]


def listed_ids(code, places):
    """(offset, text, what) of every element of a list of ids: a braced
    list or an array that a range-based for walks while its variable reaches
    a place that takes an id, an array indexed at such a place, and an array
    whose name says it holds ids."""
    arrays = {m.group(1): m.end() - 1 for m in ARRAY.finditer(code)}

    def elements(brace, what):
        return [(o, a, what) for a, o in split_arguments(code, brace) if a.strip() and not a.strip().startswith('{')]

    listed = []
    for m in RANGE_FOR.finditer(code):
        walked = range_for(code, m.end() - 1)
        if walked is None:
            continue
        variable, walked_range, at, body, end = walked
        if walked_range.strip().startswith('{'):
            brace = at + walked_range.index('{')
        elif walked_range.strip().split('::')[-1] in arrays:
            brace = arrays[walked_range.strip().split('::')[-1]]
        else:
            continue
        for offset, text, what in places:
            if body <= offset < end and first_term(text.strip()) == variable:
                listed += elements(brace, 'a list of ids for ' + what)
                break
    for offset, text, what in places:
        indexed = re.match(r'(?:\w+::)*(\w+)\s*\[', text.strip())
        if indexed and indexed.group(1) in arrays:
            listed += elements(arrays[indexed.group(1)], 'the array of ids for ' + what)
    for name, brace in arrays.items():
        if ID_ARRAY.search(name):
            listed += elements(brace, 'the array of ids ' + name)
    return listed


def check_ids(root, rules):
    problems = []
    paths = [p for p in sources(root)
             if not any(p == f or p.startswith(f + '/') for f in ID_UNCHECKED) and p not in ID_HEADERS
             and folder_of(p, rules) is not None]
    codes = {}
    for path in paths:
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            codes[path] = strip_code(f.read())
    # (name, number) of every id the headers define, and its family's name.
    copies = {}
    for header in ID_HEADERS:
        if os.path.isfile(os.path.join(root, header)):
            with open(os.path.join(root, header), encoding='utf-8', errors='replace') as f:
                family = os.path.splitext(os.path.basename(header))[0]
                for c in CONSTANT.finditer(strip_code(f.read())):
                    copies[(c.group(2), number_of(c.group(3)))] = family + '::' + c.group(2)
    for path in paths:
        code = codes[path]
        stem = os.path.splitext(path)[0]
        # The names this file and its partner define as numbers.
        numbered = {}
        for partner in [path] + [stem + s for s in SOURCE_SUFFIXES if stem + s != path]:
            if partner in codes:
                for c in CONSTANT.finditer(codes[partner]):
                    if number_of(c.group(3)) != 0:
                        numbered[c.group(2)] = (c.group(3), c.group(1) == 'int32_t')
        for c in CONSTANT.finditer(code):
            name, value = c.group(2), number_of(c.group(3))
            if value != 0 and (name, value) in copies:
                problems.append('%s:%d: %s copies the id %s; name it by its header'
                                % (path, code.count('\n', 0, c.start(2)) + 1, name, copies[(name, value)]))
        for offset, text, what in id_places(code):
            line = code.count('\n', 0, offset + len(text) - len(text.lstrip())) + 1
            text = first_term(text.strip())
            name = text.split('::')[-1]
            if LITERAL.match(text):
                problems.append('%s:%d: %s writes the id %s as a number; name it in its id header'
                                % (path, line, what, text))
            elif name in numbered and (what != 'by address' or numbered[name][1]):
                # By address only an id's type (int32_t) is taken for one.
                problems.append('%s:%d: %s uses %s, defined here as %s; name it in its id header'
                                % (path, line, 'an id passed by address' if what == 'by address' else what,
                                   text, numbered[name][0]))
    return problems


# The instance's protocol setters, which only the job's entry point calls.
PROTOCOL_SETTERS = ('SetDocumentPending', 'SetPagePending', 'SetInPage')
PROTOCOL_OWNER = 'printpath/GPrintJob.cpp'
# Folders free to drive the instance themselves.
PROTOCOL_UNCHECKED = ('win32', 'tests')
# A call of one, through an object, qualified or plain (a class derived from
# the instance calls it plainly); its declaration and its definition
# ("void SetInPage(", "void GRenderInstance::SetInPage(") are no calls.
PROTOCOL_CALL = re.compile(r'(?<!\w)(?:\w+::)*(' + '|'.join(PROTOCOL_SETTERS) + r')\s*\(')
PROTOCOL_DECLARATION = re.compile(r'\bvoid\s+(?:\w+::)*\w*$')


def check_protocol(root, rules):
    """Every call of a protocol setter stands in the job's entry point."""
    problems = []
    for path in sources(root):
        if (path == PROTOCOL_OWNER or folder_of(path, rules) is None
                or any(path == f or path.startswith(f + '/') for f in PROTOCOL_UNCHECKED)):
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            code = strip_code(f.read())
        for m in PROTOCOL_CALL.finditer(code):
            if PROTOCOL_DECLARATION.search(code, 0, m.start(1)):
                continue
            problems.append('%s:%d: %s is the print job\'s to call; print through GPrintJob (%s)'
                            % (path, code.count('\n', 0, m.start(1)) + 1, m.group(1), PROTOCOL_OWNER))
    return problems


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
# Folders outside the product, whose parts the circle check leaves alone.
NOT_PRODUCT = ('tests', 'bench')
# Include circles of the project's tree still open: each the set of parts
# that reach one another. The check tolerates a circle listed here; it fails
# on any other circle, and on an entry that is no longer a circle (or has
# shrunk), so that the list only shrinks.
OPEN_CIRCLES = [
    ('driver/ExtensionValues.h', 'driver/GCompactSettingsCodec.h', 'driver/GDriverExtension.h',
     'driver/GDriverInstance.h', 'driver/GDriverInstanceAccess.h', 'driver/MassStorageFonts.h',
     'driver/NumberedValueStore.h', 'driver/osfactry.h'),
    ('driver/GUIServices.h', 'driver/GUpwardServices.h'),
    ('model/GAttribute.h', 'model/GCountedPtr.h', 'model/GCountedPtrVector.h', 'model/GStoredChildren.h',
     'model/MChildSearch.h', 'model/MPersistentComposite.h', 'model/MPersistentIterator.h',
     'model/MPersistentObject.h', 'model/MSearchIndex.h', 'model/MStoredMembers.h'),
    ('model/GRecord.h', 'model/GRecordComposite.h', 'model/GRecordProxy.h', 'model/MPersistentCompositeOnDisk.h',
     'model/MPersistentCompositeOnDiskImp.h', 'model/RecordFileRegistry.h'),
    ('printpath/GPageMediaRules.h', 'printpath/GRenderInstance.h'),
    ('ui/framework/GDuplexRule.h', 'ui/framework/GPagesPerSheetRule.h', 'ui/framework/GPaperSourceAccessor.h',
     'ui/framework/GPaperSourceRule.h', 'ui/framework/GRuleCatalogue.h'),
    ('ui/framework/GSettingsView.h', 'ui/framework/GUIRule.h', 'ui/framework/GUISession.h',
     'ui/framework/UIResources.h'),
    ('ui/pages/GAddFontDimmWrapper.h', 'ui/pages/GFontDimmsDialogWrapper.h'),
    ('ui/pages/GCustomPaperAccessor.h', 'ui/pages/GPaperSizeAccessor.h', 'ui/pages/GPaperSizeWrapper.h'),
    ('ui/pages/GQuickSetAccessor.h', 'ui/pages/GQuickSetWrapper.h'),
    ('winnt40/GNT40DocumentEventHost.h', 'winnt40/nt40qddi.h'),
    ('winnt40/GNT40DriverSettings.h', 'winnt40/GNT40PrinterDevMode.h'),
]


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
    problems = (check_includes(args.root, rules) + check_ids(args.root, rules) + check_protocol(args.root, rules) +
                check_named_headers(args.root, rules))
    # The open circles are the project's own: a tree elsewhere (the
    # self-test's) has none.
    own_tree = os.path.realpath(args.root) == os.path.realpath(here)
    problems += check_generators(args.root) + check_circles(args.root, OPEN_CIRCLES if own_tree else ())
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
