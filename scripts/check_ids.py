#!/usr/bin/env python3
"""Checks that the product names its ids and never writes one as a number.

  check_ids.py [--root DIR] [--list FILE] [--families]

Every family of ids has one header (ID_HEADERS) and only there is an id
written as a number. Elsewhere in the product (the folders of layers.txt but
the stand-in, the tests, the benchmarks and the sample extension) a place
that takes an id must name one.

The calls that take an id are found from the declarations themselves, not
from a list of names: every function, member function and constructor that
the product declares (its headers and its sources, and the Windows names of
the stand-in's headers) whose parameter is an id, that is a parameter of an
integer type named "id", "group", a name ending in "Id"/"ID" (featureId,
paperId, controlId, ...), or a list of such integers named "ids", "path" or
"...Ids". A call of such a function refuses a number at that parameter. A
call is matched to its declarations by name, then narrowed by what the code
says of it: the class it is qualified with ("GSettingValue::Get", or a
file's own name for it, "using SV = GSettingValue;"), the class of the
object it is called through (the variable's declared type in the file, with
its bases), or, for a plain call, the functions of its own file and of the
class whose member it stands in; then by the number of its arguments. The
id of a constructor is checked at "new X(...)", "X(...)", "X{...}",
"X name(...)" and "std::make_unique<X>(...)".

Stored forms keep their numbers where a format needs them: the ids of the
printer languages (their pattern, palette and font numbers) and of the font
files are numbers of the bytes written or read, and ALLOWED lists those
declarations, each by its file, its function and its parameter.

Besides the calls, these places must name an id:

  attribute calls  an argument "&name" of any call: the model takes an id
                   by its address (GValueAttribute(value, &id));
  control rows     both numbers of every row of a GControlRow table but its
                   closing {0, 0} and a help column of -1 (no help), the
                   first number of every row of an IMAGE_RESOURCE_CONTROL
                   table, and the first argument of a dialog template's
                   Page(...);
  string settings  the argument after a setting whose value is a string id
                   (STRING_SETTINGS: Value(kBundles, id));
  resources        the argument of MAKEINTRESOURCEW (a macro of the
                   stand-in), and the first field of every row of a picture
                   table (PICTURE_TABLES);
  lists            every element of a braced list or an array that a
                   range-based for walks while its variable reaches such a
                   place, of an array indexed at one, and of an array whose
                   name says it holds ids ("kDeviceIds").

Such a place is rejected when it holds a numeric literal (or an integer cast
of one) other than 0, the "no id" of every family, or a name that the file
(or its header or source of the same name) defines as a numeric literal
other than 0; in a sum (id + offset, the runs of ids read by offset) its
first term counts. A constant may not copy an id either: one defined as a
number under the name that an id header gives that number.

--families prints every id-taking function found, with its id parameters.
Prints every violation and exits 1 when there is one, else 0.
"""
import argparse
import bisect
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import SOURCE_SUFFIXES, closing, folder_of, read_list, sources  # noqa: E402

# The one header of each id family; only these write ids as numbers.
ID_HEADERS = ('model/GFeatureIds.h', 'model/GGeneratorClassIds.h', 'model/GPaperIds.h', 'resources/ControlIds.h',
              'resources/DialogIds.h', 'resources/StringIds.h', 'resources/HelpIds.h', 'resources/PictureIds.h',
              'resources/CursorIds.h')
# Folders whose ids are not checked: the stand-in has its own numbers, the
# tests and benchmarks may set up what they exercise with any number, and the
# sample extension is a module of its own with its own resources. Their
# declarations count but for the stand-in's own sources (its headers are the
# Windows names the product calls).
ID_UNCHECKED = ('win32', 'tests', 'bench', 'host/sampleext')
DECLARATIONS_UNREAD = ('tests', 'bench', 'host/sampleext', 'win32/testing', 'win32/internal')
DECLARATIONS_READ_IN_WIN32 = ('win32/include', 'win32/admin')

# Declarations whose id is a number of a format: (file, function, parameter).
ALLOWED = {
    # The printer languages' own numbers: PCL 5e's pattern, palette and
    # soft-font ids, PCL XL's pattern ids, written as the job's bytes.
    ('pdl/pcl5e/GPcl5eRaster.cpp', 'DrawImage', 'patternId'),
    ('pdl/pcl5e/GPcl5eRaster.cpp', 'WriteImage', 'patternId'),
    ('pdl/pcl5e/GPcl5eMode.cpp', 'SelectPalette', 'id'),
    ('pdl/pcl5e/GPcl5eDrawingState.h', 'PutPrimaryFont', 'id'),
    ('pdl/pcl5e/GPcl5eFonts.h', 'BuildTrueTypeHeader', 'id'),
    ('pdl/pcl5e/GPcl5eFonts.h', 'SendTrueTypeFontHeader', 'id'),
    ('pdl/pclxl/XLOperators.h', 'XLSetPenSourcePattern', 'patternId'),
    ('pdl/pclxl/XLOperators.h', 'XLSetBrushSourcePattern', 'patternId'),
    ('pdl/pcl5e/GPcl5ePatternTiles.h', 'DefineMaskPattern', 'id'),
    ('pdl/pclxl/GCheetahDrawingState.h', 'DefinePattern', 'patternId'),
    ('pdl/pclxl/GCheetahDrawingState.h', 'DefineMaskPattern', 'patternId'),
    ('pdl/pclxl/GCheetahRaster.h', 'DrawImage', 'patternId'),
    ('pdl/postscript/GPostScriptDrawingState.h', 'DefinePattern', 'patternId'),
    ('pdl/postscript/GPostScriptImage.h', 'DrawImage', 'patternId'),
    # A TrueType font's cmap encoding (platform 3), read from the font file.
    ('graphics/GTTFontPool.h', 'GetGlyphIndex', 'encodingId'),
    ('graphics/GTTFontReader.h', 'GetGlyphIndex', 'encodingId'),
    # The numbers of the module's fatal-error reports, which name the error.
    ('driver/osfactry.cpp', 'ReportFatalError', 'errorId'),
}

INTEGER = (r'(?:(?:std::)?u?int(?:8|16|32|64)_t|int|unsigned(?:\s+(?:int|short|long))?|short|long|DWORD|UINT|WORD|'
           r'INT|LONG|ULONG|SHORT|USHORT|RWClassID)')
INTEGER_TYPE = re.compile(r'^(?:const\s+)?' + INTEGER + r'(?:\s+const)?\s*&?$')
INTEGER_LIST = re.compile(r'^(?:const\s+)?(?:std::)?(?:initializer_list|vector|span)\s*<\s*(?:const\s+)?' + INTEGER +
                          r'\s*>(?:\s+const)?\s*&?$')
NUMERIC_TYPE = re.compile(r'^(?:const\s+)?(?:' + INTEGER + r'|float|double|bool|char|char16_t|wchar_t|size_t|BYTE|BOOL|'
                          r'LPARAM|WPARAM|LRESULT|UINT_PTR|ULONG_PTR|LONG_PTR|INT_PTR)(?:\s+const)?\s*&?$')
ID_NAME = re.compile(r'^(?:id|group)$|[a-z0-9](?:Id|ID)$')
ID_LIST_NAME = re.compile(r'^(?:ids|path)$|[a-z0-9](?:Ids|IDs)$')
NUMBER = r'-?\s*(?:0[xX][0-9A-Fa-f]+|\d+)[uUlL]*'
# A number, bracketed or cast to an integer type.
LITERAL = re.compile(r'^\(?\s*(?:static_cast\s*<\s*' + INTEGER + r'\s*>\s*\(\s*|' + INTEGER + r'\s*[({]\s*|\(\s*' +
                     INTEGER + r'\s*\)\s*)?(' + NUMBER + r')\s*[)}]?\s*\)?$')
KEYWORDS = {'return', 'new', 'delete', 'throw', 'case', 'else', 'do', 'sizeof', 'typeid', 'co_return', 'goto',
            'using', 'typedef', 'operator', 'const', 'static', 'if', 'while', 'for', 'switch', 'catch', 'alignof',
            'decltype', 'static_assert', 'noexcept', 'static_cast', 'reinterpret_cast', 'const_cast',
            'dynamic_cast', 'defined', 'template', 'explicit', 'virtual', 'inline', 'constexpr', 'friend'}
BUILTIN = re.compile(r'^(?:' + INTEGER + r'|bool|char|char16_t|char32_t|wchar_t|float|double|void|auto|size_t)$')
# A parameter: its type, its declarator's pointers, its name, an array and
# a default.
PARAMETER = re.compile(r'^(?:const\s+|struct\s+|class\s+|enum\s+|unsigned\s+|signed\s+)*'
                       r'((?:\w+::)*\w+(?:\s*<[^()]*>)?(?:\s+(?:int|short|long|char))?)(?:\s+const)?\s*([*&\s]*)'
                       r'\s*(?:const\s+)?(\w+)\s*(\[[^\]]*\])?\s*(?:=\s*([^=].*))?$', re.S)
UNNAMED = re.compile(r'^(?:const\s+|unsigned\s+|signed\s+)*((?:\w+::)*\w+(?:\s*<[^()]*>)?)(?:\s+const)?[\s*&]*$')
NAME_BRACKET = re.compile(r'(~?\b[A-Za-z_]\w*)\s*\(')
# What follows a declaration's brackets.
AFTER_DECLARATION = re.compile(r'\s*(?:const\b|override\b|final\b|noexcept\b|->|\{|;|=|:(?!:)|&|try\b|\w+\s*;)')
# The body after a definition's parameters.
BODY = re.compile(r'\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?(?:->\s*[\w:<>*& ]+)?\{')
# What may not precede a declaration's name (a call's context).
CALL_CONTEXT = re.compile(r'(?:\.|->|[=(,!|+\-?<\[/%^~]|\breturn|\bnew|\bthrow|\bcase|\bco_return)$')
SCOPE_HEAD = re.compile(r'\b(class|struct|union|namespace)\s+(?:\[\[[^\]]*\]\]\s*)?(\w*)\s*(?:final\s*)?'
                        r'(:[^;{}()]*)?\{')
BASE = re.compile(r'(?:public|protected|private)?\s*(?:virtual\s+)?((?:\w+::)*\w+)\s*(?:<[^>]*>)?')
CLASS_ALIAS = re.compile(r'\busing\s+(\w+)\s*=\s*(?:::)?((?:\w+::)*\w+)\s*;')
CONSTANT = re.compile(r'\b(?:constexpr|const)\s+(?:std::)?(u?int(?:8|16|32|64)_t|int|unsigned|short|long|'
                      r'DWORD|UINT|WORD|INT|LONG|ULONG|SHORT|USHORT|RWClassID)\s+(\w+)\s*=\s*(' + NUMBER + r')\s*;')
CLASS_ID = 'the class id of '
# Settings whose value is a string id.
STRING_SETTINGS = ('kBundles', 'kModelQuickSetName', 'kQualityPreset2Label')
# Tables whose rows name ids: control rows and dialog templates' controls,
# and the pictures of the printer's layers and of the bindings (the first
# field of each row).
PICTURE_TABLES = ('PictureLayer', 'PictureLayerPaint', 'BindingPicture')
TABLE = re.compile(r'\b(GControlRow|IMAGE_RESOURCE_CONTROL|' + '|'.join(PICTURE_TABLES) +
                   r')\s+\w+\s*\[\s*\w*\s*\]\s*=\s*\{')
# An array of integers with its elements, and an array whose name says it
# holds ids ("kDeviceIds").
ARRAY = re.compile(r'\b(?:u?int(?:8|16|32|64)_t|int|unsigned|short|long|DWORD|UINT|WORD|INT|LONG|ULONG|SHORT|USHORT|'
                   r'RWClassID)\s+(?:const\s+)?(\w+)\s*\[[^\]\[;]*\]\s*=\s*\{')
ID_ARRAY = re.compile(r'(?<!Class)Ids$')
RANGE_FOR = re.compile(r'\bfor\s*\(')
# A call, optionally with template arguments.
CALL = re.compile(r'(?<![\w~])([A-Za-z_]\w*)\s*(?:<[^<>;(){}]*>)?\s*\(')
# A variable's declaration: its type and its name; and a variable of type
# auto made by a cast or by new: its name and its class.
VARIABLE = re.compile(r'\b((?:\w+::)*[A-Za-z_]\w*)\s*(?:<[^;(){}]*>)?\s*(?:const\s*)?[*&]*\s*(?:const\s*)?'
                      r'\b(\w+)\s*(?=[;=,)({\[:])')
AUTO_VARIABLE = re.compile(r'\bauto\s*[*&]*\s*(\w+)\s*=\s*(?:(?:dynamic|static|reinterpret)_cast\s*<\s*(?:const\s+)?'
                           r'((?:\w+::)*\w+)|new\s+((?:\w+::)*\w+))')
# A member function's definition with its body: its class.
METHOD = re.compile(r'\b(\w+)::~?\w+\s*\([^;{}]*\)[^;{}()]*\{')


# A comment, or a string or character literal.
LEXEME = re.compile(r'\bu?R"([^(\s"]*)\(.*?\)\1"|//[^\n]*|/\*.*?(?:\*/|\Z)|"(?:\\.|[^"\\\n])*"?|\'(?:\\.|[^\'\\\n])*\'?', re.S)


def strip_code(text):
    """The text with comments blanked and string and character literals
    emptied, offsets and lines kept."""

    def blank(m):
        t = m.group(0)
        if t[0] in 'uR':
            quote = t.index('"')
            return t[:quote + 1] + re.sub(r'[^\n]', ' ', t[quote + 1:-1]) + '"'
        if t[0] in '"\'':
            return t[0] + re.sub(r'[^\n]', ' ', t[1:-1]) + t[-1] if len(t) > 1 and t[-1] == t[0] else \
                t[0] + re.sub(r'[^\n]', ' ', t[1:])
        return re.sub(r'[^\n]', ' ', t)

    return LEXEME.sub(blank, text)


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


def under(path, folders):
    return any(path == f or path.startswith(f + '/') for f in folders)


class Lines:
    """Line numbers of offsets in one text."""

    def __init__(self, text):
        self.starts = [0] + [m.end() for m in re.finditer('\n', text)]

    def __call__(self, offset):
        return bisect.bisect_right(self.starts, offset)


def is_type(text):
    base = re.sub(r'\s*<.*', '', text, flags=re.S).strip()
    last = base.split('::')[-1]
    if last in KEYWORDS or not last:
        return False
    return bool(BUILTIN.match(base)) or '::' in base or last[:1].isupper() or last.endswith('_t')


def parameters(code, bracket):
    """The parameters (type, name, has a default) of the brackets opened at
    bracket when they read as a declaration's, else None."""
    pieces = split_arguments(code, bracket)
    found = []
    for text, _ in pieces:
        text = ' '.join(text.split())
        if not text or text == 'void':
            if len(pieces) == 1:
                return []
            return None
        if text == '...':
            found.append(('...', '', False))
            continue
        m = PARAMETER.match(text)
        if m is None or m.group(3) in KEYWORDS or not is_type(m.group(1)):
            unnamed = UNNAMED.match(text)
            if unnamed is None or not is_type(unnamed.group(1)):
                return None
            found.append((text, '', False))
            continue
        if not m.group(2).strip() and ' ' not in text.split('=')[0].strip():
            return None
        typ = (text[:m.start(3)]).strip()
        found.append((typ, m.group(3), m.group(5) is not None))
    return found


def id_parameters(params):
    """The indices of the parameters that take an id, and of those that take
    a list of ids."""
    single, listed = [], []
    for i, (typ, name, _) in enumerate(params):
        if not name:
            continue
        if ID_NAME.search(name) and INTEGER_TYPE.match(typ):
            single.append(i)
        elif ID_LIST_NAME.search(name) and INTEGER_LIST.match(typ):
            listed.append(i)
    return single, listed


class Declaration:
    def __init__(self, path, line, scope, name, params):
        self.path, self.line, self.scope, self.name, self.params = path, line, scope, name, params
        self.single, self.listed = id_parameters(params)
        self.body = None
        self.variadic = any(t == '...' for t, _, _ in params)
        self.required = sum(1 for t, _, d in params if not d and t != '...')

    def takes(self, count):
        return self.required <= count and (self.variadic or count <= len(self.params))

    def numeric(self, index):
        """Whether the parameter takes a number."""
        if index >= len(self.params):
            return self.variadic
        return bool(NUMERIC_TYPE.match(self.params[index][0]))

    def class_id(self, index):
        """Whether the parameter is a class id (a stored class's type tag)."""
        typ, name, _ = self.params[index]
        return bool(re.search(r'(?:^|[a-z])[cC]lassIds?$', name) or re.search(r'\bRWClassID\b', typ))

    def where(self):
        return '%s:%d' % (self.path, self.line)


class Scopes:
    """The classes and namespaces of one file: (start, end, name, bases)."""

    def __init__(self, code):
        self.spans = []
        for m in SCOPE_HEAD.finditer(code):
            bases = []
            if m.group(1) != 'namespace' and m.group(3):
                bases = [b.group(1).split('::')[-1] for b in BASE.finditer(m.group(3)[1:]) if b.group(1)]
            self.spans.append((m.end() - 1, closing(code, m.end() - 1), m.group(2), m.group(1), bases))

    def at(self, offset, kinds=('class', 'struct', 'union', 'namespace')):
        """The innermost named scope holding offset."""
        best = None
        for start, end, name, kind, _ in self.spans:
            if start < offset < end and name and kind in kinds and (best is None or start > best[0]):
                best = (start, name)
        return best[1] if best else ''

    def bases(self):
        return {name: bases for _, _, name, kind, bases in self.spans if kind != 'namespace' and name}


def declarations(path, code, lines, scopes):
    """Every function declaration or definition of a file."""
    found = []
    for m in NAME_BRACKET.finditer(code):
        name = m.group(1)
        if name in KEYWORDS or name.startswith('~'):
            continue
        before = code[max(0, m.start() - 40):m.start()].rstrip()
        if CALL_CONTEXT.search(before) and not before.endswith('::'):
            continue
        close = closing(code, m.end() - 1)
        if not AFTER_DECLARATION.match(code, close + 1):
            continue
        params = parameters(code, m.end() - 1)
        if not params:
            continue
        qualified = re.search(r'(\w+)\s*::\s*$', before)
        scope = qualified.group(1) if qualified else scopes.at(m.start())
        d = Declaration(path, lines(m.start()), scope, name, params)
        body = BODY.match(code, close)
        if body:
            d.body = (body.end() - 1, closing(code, body.end() - 1))
        found.append(d)
    return found


class Checker:
    """The id check over one tree's sources (path -> stripped code)."""

    def __init__(self, codes, checked):
        self.codes = codes
        self.checked = checked
        self.lines = {p: Lines(c) for p, c in codes.items()}
        self.scopes = {p: Scopes(c) for p, c in codes.items()}
        self.functions = {}
        self.definitions = {}
        self.bases = {}
        self.variable_cache, self.method_cache, self.partner_variables = {}, {}, {}
        for path, code in codes.items():
            if under(path, DECLARATIONS_UNREAD) or (under(path, ('win32',)) and
                                                    not under(path, DECLARATIONS_READ_IN_WIN32)):
                continue
            for d in declarations(path, code, self.lines[path], self.scopes[path]):
                self.functions.setdefault(d.name, []).append(d)
                if d.body is not None:
                    self.definitions.setdefault(path, []).append(d)
            for name, bases in self.scopes[path].bases().items():
                self.bases.setdefault(name, set()).update(bases)
        # Only names with an id parameter in some declaration are looked for.
        self.id_names = sorted(n for n, ds in self.functions.items() if any(d.single or d.listed for d in ds))
        self.id_name_set = set(self.id_names)
        classes = sorted({d.name for ds in self.functions.values() for d in ds
                          if d.name == d.scope and (d.single or d.listed)})
        self.construct = re.compile(r'(?:\bmake_(?:unique|shared)\s*<\s*(' + '|'.join(classes) + r')\s*>\s*\(|'
                                    r'(?<![\w~:])(' + '|'.join(classes) + r')\s+\w+\s*[({]|'
                                    r'(?<![\w~:])(' + '|'.join(classes) + r')\s*\{)') if classes else None
        # (name, number) of every id the headers define, and its family.
        self.copies = {}
        for header in ID_HEADERS:
            if header in codes:
                family = os.path.splitext(os.path.basename(header))[0]
                for c in CONSTANT.finditer(codes[header]):
                    self.copies[(c.group(2), number_of(c.group(3)))] = family + '::' + c.group(2)

    def same_function(self, d):
        """The declarations of one function: its header's and its
        definition's (one class, one name, as many parameters)."""
        return [e for e in self.functions.get(d.name, []) if e.scope == d.scope and len(e.params) == len(d.params)]

    def takes_id(self, d, index):
        """Whether the parameter takes an id, as any declaration of the
        function names it."""
        return any(index in e.single or index in e.listed for e in self.same_function(d))

    def listed_of(self, d):
        return {i for e in self.same_function(d) for i in e.listed}

    def families(self):
        """Every id-taking declaration: (name, declaration, id parameters)."""
        for name in self.id_names:
            for d in self.functions[name]:
                ids = [d.params[i][1] for i in d.single + d.listed]
                if ids:
                    yield name, d, ids

    def allowed(self, d, index):
        """Whether the declaration's id, or that of another declaration of
        the same function (its header's, its definition's), is a format's
        number."""
        return any((e.path, e.name, e.params[index][1]) in ALLOWED for e in self.same_function(d))

    # ---- Which declarations a call may reach ----

    def lineage(self, classes):
        """The classes and their bases, transitively."""
        seen, todo = set(), list(classes)
        while todo:
            c = todo.pop()
            if c in seen:
                continue
            seen.add(c)
            todo += self.bases.get(c, ())
        return seen

    def variables(self, path, code):
        """The declared type of every variable of a file: name -> [(offset,
        class)], in order."""
        key = (path, len(code), hash(code))
        if key not in self.variable_cache:
            self.variable_cache = {key: variable_types(code)}
        return self.variable_cache[key]

    def receiver_type(self, path, code, receiver, offset):
        """The class of a variable as the file (or its header) declares it."""
        if receiver == 'this':
            return self.scopes_of(path, code).at(offset, ('class', 'struct')) or self.enclosing_class(path, code, offset)
        own = [t for o, t in self.variables(path, code).get(receiver, []) if o < offset]
        if own:
            return own[-1]
        stem = os.path.splitext(path)[0]
        for partner in [stem + s for s in SOURCE_SUFFIXES if stem + s != path and stem + s in self.codes]:
            if partner not in self.partner_variables:
                self.partner_variables[partner] = variable_types(self.codes[partner])
            found = self.partner_variables[partner].get(receiver)
            if found:
                return found[-1][1]
        return None

    def scopes_of(self, path, code):
        return self.scopes[path] if self.codes.get(path) is code else Scopes(code)

    def enclosing_class(self, path, code, offset):
        """The class of the member function whose body holds offset."""
        key = (path, len(code), hash(code))
        if key not in self.method_cache:
            spans = []
            for m in METHOD.finditer(code):
                spans.append((m.end() - 1, closing(code, m.end() - 1), m.group(1)))
            self.method_cache = {key: spans}
        for start, end, owner in self.method_cache[key]:
            if start < offset < end:
                return owner
        return ''

    def candidates(self, path, code, name, start):
        """The declarations a call of name at start may reach, and whether
        the call was narrowed to them (else each must take the id)."""
        every = self.functions.get(name, [])
        before = code[max(0, start - 80):start]
        qualified = re.search(r'(\w+)\s*(?:<[^<>;(){}]*>)?\s*::\s*$', before)
        member = re.search(r'(\w+|\))\s*(?:\.|->)\s*$', before)
        if qualified:
            owner = qualified.group(1)
            for alias in CLASS_ALIAS.finditer(code):
                if alias.group(1) == owner:
                    owner = alias.group(2).split('::')[-1]
            classes = self.lineage([owner])
            narrowed = [d for d in every if d.scope in classes]
        elif member:
            receiver = member.group(1)
            owner = None if receiver == ')' else self.receiver_type(path, code, receiver, start)
            narrowed = [d for d in every if owner and d.scope in self.lineage([owner])]
        else:
            stem = os.path.splitext(path)[0]
            own = [d for d in every if os.path.splitext(d.path)[0] == stem]
            owner = self.scopes_of(path, code).at(start, ('class', 'struct')) or self.enclosing_class(path, code, start)
            classes = self.lineage([owner]) if owner else set()
            narrowed = own + [d for d in every if d.scope in classes and d not in own]
            if not narrowed:
                narrowed = [d for d in every if d.scope not in self.bases]
        return (narrowed, True) if narrowed else (every, False)

    # ---- The places of one file ----

    def calls(self, path, code):
        """(name, argument pieces, declaration, index, listed) of every id
        argument of every call in the file."""
        found = []
        for m in CALL.finditer(code):
            if m.group(1) not in self.id_name_set:
                continue
            bracket = m.end() - 1
            close = closing(code, bracket)
            if AFTER_DECLARATION.match(code, close + 1) and parameters(code, bracket):
                continue
            found += self.arguments(path, code, m.group(1), m.start(), bracket)
        if self.construct is not None:
            for m in self.construct.finditer(code):
                name = m.group(1) or m.group(2) or m.group(3)
                bracket = m.end() - 1
                if m.group(2) and parameters(code, bracket):
                    continue
                found += self.arguments(path, code, name, m.start(), bracket, constructor=True)
        return found

    def arguments(self, path, code, name, start, bracket, constructor=False):
        args = [(t, o) for t, o in split_arguments(code, bracket)]
        if len(args) == 1 and not args[0][0].strip():
            args = []
        if constructor or any(d.scope == name for d in self.functions.get(name, [])):
            reach, narrowed = [d for d in self.functions.get(name, []) if d.scope == name], True
        else:
            reach, narrowed = self.candidates(path, code, name, start)
        reach = [d for d in reach if d.takes(len(args))]
        found = []
        for i in range(len(args)):
            taking = [d for d in reach if self.takes_id(d, i)]
            # A call the code does not tie to its class takes an id only
            # where no declaration it may reach takes a number of another
            # kind there.
            if not taking or (not narrowed and any(d not in taking and d.numeric(i) for d in reach)):
                continue
            # A format's number, where a declaration it reaches says so.
            if any(self.allowed(d, i) for d in taking):
                continue
            d = taking[0]
            found.append((name, args[i], d, i, i in self.listed_of(d)))
        return found

    def places(self, path, code):
        """(offset, text, what) of every place of the file that must name an id."""
        places = []
        for name, (arg, at), d, index, listed in self.calls(path, code):
            what = '%s\'s %s (%s)' % (name, d.params[index][1], d.where())
            if d.class_id(index):
                # A class's id is defined beside its class: a number is
                # refused, a name of the file is not.
                what = CLASS_ID + what
            if arg.strip().startswith('{'):
                places += [(o, a, what) for a, o in split_arguments(code, at + arg.index('{')) if a.strip()]
            elif not listed:
                places.append((at, arg, what))
        for m in re.finditer(r'\b(\w+)\s*\(', code) if any(n in code for n in STRING_SETTINGS) else ():
            if m.group(1) in self.id_name_set:
                continue
            args = split_arguments(code, m.end() - 1)
            for k in range(len(args) - 1):
                if args[k][0].strip().split('::')[-1] in STRING_SETTINGS and args[k + 1][0].strip():
                    places.append((args[k + 1][1], args[k + 1][0], 'the value of ' + args[k][0].strip()))
        for m in re.finditer(r'\bMAKEINTRESOURCEW\s*\(', code):
            args = split_arguments(code, m.end() - 1)
            if args and args[0][0].strip():
                places.append((args[0][1], args[0][0], 'the resource MAKEINTRESOURCEW'))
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

    def problems_in(self, path, code):
        """The problems of one file (its code stripped)."""
        problems = []
        lines = Lines(code)
        stem = os.path.splitext(path)[0]
        # The names this file and its partner define as numbers.
        numbered = {}
        for partner in [path] + [stem + s for s in SOURCE_SUFFIXES if stem + s != path]:
            text = code if partner == path else self.codes.get(partner)
            if text is not None:
                for c in CONSTANT.finditer(text):
                    if number_of(c.group(3)) != 0:
                        numbered[c.group(2)] = (c.group(3), c.group(1) == 'int32_t')
        for c in CONSTANT.finditer(code):
            name, value = c.group(2), number_of(c.group(3))
            if value != 0 and (name, value) in self.copies:
                problems.append('%s:%d: %s copies the id %s; name it by its header'
                                % (path, lines(c.start(2)), name, self.copies[(name, value)]))
        for offset, text, what in self.places(path, code):
            line = lines(offset + len(text) - len(text.lstrip()))
            text = first_term(' '.join(text.split()))
            name = text.split('::')[-1]
            literal = LITERAL.match(text)
            if literal:
                if number_of(literal.group(1)) != 0:
                    problems.append('%s:%d: %s writes the id %s as a number; name it in its id header'
                                    % (path, line, what.replace(CLASS_ID, ''), text))
            elif name in numbered and CLASS_ID not in what and (what != 'by address' or numbered[name][1]):
                # By address only an id's type (int32_t) is taken for one.
                problems.append('%s:%d: %s uses %s, defined here as %s; name it in its id header'
                                % (path, line, 'an id passed by address' if what == 'by address' else what,
                                   text, numbered[name][0]))
        return problems

    def problems(self):
        found = []
        for path in sorted(self.checked):
            found += self.problems_in(path, self.codes[path])
        return found


def variable_types(code):
    """The declared class of every variable of a text: name -> [(offset,
    class)] in order."""
    found = [(m.start(2), m.group(2), m.group(1)) for m in VARIABLE.finditer(code)
             if m.group(1) not in KEYWORDS and m.group(1) != 'auto']
    found += [(m.start(1), m.group(1), m.group(2) or m.group(3)) for m in AUTO_VARIABLE.finditer(code)]
    types = {}
    for offset, name, typ in sorted(found):
        types.setdefault(name, []).append((offset, typ.split('::')[-1]))
    return types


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


def load(root, rules):
    """The checker over the tree at root."""
    codes = {}
    for path in sources(root):
        if folder_of(path, rules) is None:
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            codes[path] = strip_code(f.read())
    checked = [p for p in codes if not under(p, ID_UNCHECKED) and p not in ID_HEADERS]
    return Checker(codes, checked)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument('--root', default=here)
    parser.add_argument('--list', default=None)
    parser.add_argument('--families', action='store_true')
    args = parser.parse_args()
    checker = load(args.root, read_list(args.list or os.path.join(args.root, 'layers.txt')))
    if args.families:
        for name, d, ids in checker.families():
            print('%s(%s) %s%s' % (name, ', '.join(ids), d.where(),
                                   ' allowed' if any(checker.allowed(d, i) for i in d.single + d.listed) else ''))
        return 0
    problems = checker.problems()
    for p in problems:
        print(p)
    if problems:
        print('%d id problem(s); ids are named in their id headers (%s)' % (len(problems), ', '.join(ID_HEADERS)))
        return 1
    print('every id is named')
    return 0


if __name__ == '__main__':
    sys.exit(main())
