#!/usr/bin/env python3
"""The id check: on small trees, what it accepts and what it reports; on
the project's own tree, that a number put in place of a named id is refused
at a call of every reader family."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import check_ids  # noqa: E402
from check_ids import split_arguments  # noqa: E402
from check_layers import read_list  # noqa: E402

LIST = """\
win32/include:
win32: win32
resources: win32
rw: win32
model: rw win32
driver: model rw win32
pdl: driver model rw win32
tests: driver model rw win32
"""

# The declarations the small trees call: a namespace of queries, classes
# with members that take ids (one of them an override whose base takes a
# value there), a constructor, static members beside another class's member
# of the same name, and a printer language's pattern id.
DECLARATIONS = {
    'model/GFeatureIds.h': 'namespace GFeatureIds {\ninline constexpr int32_t kDuplex = 253;\n'
                           'inline constexpr int32_t kXLRenderMode = 297;\ninline constexpr int32_t kBundles = 901;\n}\n',
    'model/GPaperIds.h': 'namespace GPaperIds {\ninline constexpr int16_t kLetter = 1;\n}\n',
    'model/GSettingQuery.h': 'namespace GSettingQuery {\n'
                             'MPersistentObject* Find(MPersistentObject* root, int32_t id);\n'
                             'MPersistentObject* FindPath(MPersistentObject* root, std::initializer_list<int32_t> path);\n'
                             'int32_t NumberOr(MPersistentObject* root, int32_t id, int32_t fallback,\n'
                             '                 Classes accepted = kAnyNumber);\n'
                             'MPersistentObject* FindSetting(MPersistentObject* settings, int32_t group, int32_t id);\n'
                             '}\n',
    'model/MPersistentObject.h': 'class MPersistentObject {\n public:\n'
                                 '  virtual MPersistentObject* FindById(const int32_t& id);\n'
                                 '  void SetFeatureId(const int32_t& id) { id_ = id; }\n'
                                 '  bool DerivesFrom(RWClassID classId) const;\n'
                                 '  int Count(int index) const;\n'
                                 '};\n',
    'model/GMapping.h': 'class GMapping : public MPersistentObject {\n public:\n'
                        '  GMapping(const GMapping& other);\n'
                        '  GMapping(int16_t stringId, int16_t value);\n'
                        '  explicit GMapping(const RWCString& name);\n'
                        '};\n',
    'driver/GSettingValue.h': 'class GSettingValue {\n public:\n'
                              '  static bool Get(MPersistentObject* root, int32_t id, int32_t* value);\n'
                              '  static bool Set(MPersistentObject* root, int32_t id, int16_t value);\n'
                              '};\n'
                              'class GCache {\n public:\n  bool Get(MPersistentObject* root, int index, int32_t* value);\n};\n',
    'driver/GAccessor.h': 'class GAccessor {\n public:\n  virtual int SetValue(int16_t value);\n};\n'
                          'class GPaperAccessor : public GAccessor {\n public:\n'
                          '  int SetValue(int16_t paperId) override;\n'
                          '  void Pick(int16_t paperId, GMedia* medium);\n'
                          '  void Pick(const RWCString& name, int16_t count);\n'
                          '};\n',
    'driver/GUIServices.h': 'class GUIServices {\n public:\n'
                            '  virtual int16_t OpenSheet(SheetRequest* request, int16_t modeId) = 0;\n};\n',
    'pdl/pclxl/XLOperators.h': 'void XLSetPenSourcePattern(XLStream* stream, int16_t patternId);\n',
}


def run(files, layers=LIST):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, 'layers.txt'), 'w') as f:
            f.write(layers)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
        problems = check_ids.load(root, read_list(os.path.join(root, 'layers.txt'))).problems()
        return (1 if problems else 0), '\n'.join(problems) or 'every id is named'


class SmallTreeTest(unittest.TestCase):
    def test_the_command_reports_and_fails(self):
        with tempfile.TemporaryDirectory() as root:
            for path, text in dict(DECLARATIONS, **{'layers.txt': LIST,
                                                    'driver/A.cpp': 'void F(MPersistentObject* r) { Find(r, 5); }\n'}).items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), 'w') as f:
                    f.write(text)
            done = subprocess.run([sys.executable, os.path.join(HERE, 'check_ids.py'), '--root', root],
                                  capture_output=True, text=True)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn('driver/A.cpp:1: Find\'s id (model/GSettingQuery.h:2) writes the id 5 as a number', done.stdout)

    def assert_accepted(self, text, path='driver/A.cpp'):
        code, out = run(dict(DECLARATIONS, **{path: text}))
        self.assertEqual(code, 0, out)

    def assert_source_rejected(self, cases, path='driver/A.cpp'):
        """Each case (text of the source, message) fails the check with its
        message."""
        for text, message in cases:
            with self.subTest(message=message):
                code, out = run(dict(DECLARATIONS, **{path: text + '\n'}))
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)

    def test_calls_found_from_their_declarations_refuse_a_number(self):
        # Named ids, a parameter passed on, 0 (the "no id" of every family),
        # numbers where the reached declaration takes no id, a printer
        # language's pattern number, and any number in the tests.
        self.assert_accepted(
            '#include "model/GFeatureIds.h"\n'
            'namespace {\nGValueAttribute* ValueOf(MPersistentObject* object, int32_t id) { return nullptr; }\n}\n'
            'void F(MPersistentObject* root, MPersistentObject* object, int32_t id, GCache cache, GAccessor* plain) {\n'
            '  GSettingQuery::NumberOr(root, GFeatureIds::kDuplex, 2);\n'
            '  Find(root, id);  // 253 in a comment is no id\n'
            '  GSettingQuery::FindPath(root, {GFeatureIds::kDuplex, id});\n'
            '  FindSetting(root, GFeatureIds::kDuplex, GFeatureIds::kXLRenderMode);\n'
            '  object->FindById(GFeatureIds::kDuplex);\n'
            '  object->SetFeatureId(0);\n'
            '  object->Count(3);\n'
            '  ValueOf(object, GFeatureIds::kDuplex);\n'
            '  Text("Find(root, 253)");\n'
            '  new GMapping(GFeatureIds::kBundles, 28);\n'
            '  GMapping copy(*existing);\n'
            '  GSettingValue::Get(root, GFeatureIds::kDuplex, &value);\n'
            '  cache.Get(root, 5, &value);  // another class\'s Get\n'
            '  plain->SetValue(3);  // the base takes a value\n'
            '  Fit()->SetValue(1);  // not tied to a class: its declarations disagree\n'
            '  XLSetPenSourcePattern(stream, 1);  // the language\'s own number\n'
            '}\n')
        self.assert_accepted('void T(MPersistentObject* root) { GSettingQuery::Find(root, 253); }\n',
                             path='tests/driver/ATest.cpp')
        self.assert_source_rejected([
            ('void F(MPersistentObject* r) { GSettingQuery::Find(r, 253); }',
             'driver/A.cpp:1: Find\'s id (model/GSettingQuery.h:2) writes the id 253 as a number'),
            ('void F(MPersistentObject* r) {\n  NumberOr(r,\n      0x40000017, 0);\n}',
             'driver/A.cpp:3: NumberOr\'s id (model/GSettingQuery.h:4) writes the id 0x40000017'),
            ('void F(MPersistentObject* r) { FindPath(r, {GFeatureIds::kDuplex, 987}); }',
             'FindPath\'s path (model/GSettingQuery.h:3) writes the id 987'),
            ('void F(MPersistentObject* r) { FindSetting(r, 130, GFeatureIds::kDuplex); }',
             'FindSetting\'s group (model/GSettingQuery.h:6) writes the id 130'),
            ('void F(MPersistentObject* r) { r->FindById(static_cast<int32_t>(253)); }',
             'FindById\'s id (model/MPersistentObject.h:3) writes the id static_cast<int32_t>(253)'),
            ('void F(MPersistentObject& r) { r.SetFeatureId(253 + 1); }', 'SetFeatureId\'s id'),
            # a reader of the file's own, in an unnamed namespace
            ('namespace {\nGValueAttribute* ValueOf(MPersistentObject* o, int32_t id);\n}\n'
             'void F(MPersistentObject* o) { ValueOf(o, 121); }',
             'driver/A.cpp:4: ValueOf\'s id (driver/A.cpp:2) writes the id 121'),
            # a constructor, however the object is made
            ('void F() { new GMapping(1301, 6); }', 'GMapping\'s stringId (model/GMapping.h:4) writes the id 1301'),
            ('void F() { GMapping mapping(1301, 6); }', 'GMapping\'s stringId'),
            ('void F() { Use(GMapping{1301, 6}); }', 'GMapping\'s stringId'),
            ('void F() { auto m = std::make_unique<GMapping>(1301, 6); }', 'GMapping\'s stringId'),
            # a static member, qualified or under the file's own name
            ('void F(MPersistentObject* r) { GSettingValue::Set(r, 265, 1); }',
             'Set\'s id (driver/GSettingValue.h:4) writes the id 265'),
            ('using SV = GSettingValue;\nvoid F(MPersistentObject* r) { SV::Get(r, 265, &v); }',
             'driver/A.cpp:2: Get\'s id (driver/GSettingValue.h:3) writes the id 265'),
            # an override that takes an id where its base takes a value,
            # called through an object of its class or made by a cast
            ('void F() { GPaperAccessor paper;\n  paper.SetValue(4); }', 'driver/A.cpp:2: SetValue\'s paperId'),
            ('void F(GAccessor* a) {\n  auto* paper = dynamic_cast<GPaperAccessor*>(a);\n  paper->SetValue(4);\n}',
             'driver/A.cpp:3: SetValue\'s paperId'),
            # within its own class, plainly
            ('void GPaperAccessor::Reset() {\n  SetValue(43);\n}', 'driver/A.cpp:2: SetValue\'s paperId'),
            # overloads told apart by the number of arguments and their kind
            ('void F(GPaperAccessor* p) { p->Pick(7, medium); }', 'Pick\'s paperId'),
            # a name this file defines as a number
            ('constexpr int32_t kLocal = 177;\nvoid F(MPersistentObject* r) { Find(r, kLocal); }',
             'driver/A.cpp:2: Find\'s id (model/GSettingQuery.h:2) uses kLocal, defined here as 177'),
            # the Windows names' ids, and a sheet's mode
            ('void F(GUIServices* bridge) { bridge->OpenSheet(request, 30875); }',
             'OpenSheet\'s modeId (driver/GUIServices.h:3) writes the id 30875'),
            # a list of ids walked into a reader
            ('void F(MPersistentObject* r) {\n  for (int32_t id : {GFeatureIds::kDuplex, 297})\n    Find(r, id);\n}',
             'driver/A.cpp:2: a list of ids for Find\'s id (model/GSettingQuery.h:2) writes the id 297'),
            ('const int32_t kWatched[] = {GFeatureIds::kDuplex, 227};\n'
             'void F(MPersistentObject* r, int i) { Find(r, kWatched[i]); }',
             'driver/A.cpp:1: the array of ids for Find\'s id'),
        ])
        self.assert_accepted('void F(MPersistentObject* r) { XLSetPenSourcePattern(stream, 1); }\n',
                             path='pdl/pclxl/A.cpp')

    def test_a_class_id_is_a_number_of_its_class(self):
        # A class's id, defined beside its class, may be named there; a
        # number is still refused.
        self.assert_accepted('constexpr RWClassID kGraphicClass = 602;\n'
                             'bool F(MPersistentObject* o) { return o->DerivesFrom(kGraphicClass); }\n')
        self.assert_source_rejected([('bool F(MPersistentObject* o) { return o->DerivesFrom(602); }',
                                      'DerivesFrom\'s classId (model/MPersistentObject.h:5) writes the id 602')])

    def test_ids_are_named_where_attributes_control_rows_and_tables_take_them(self):
        self.assert_accepted(
            'void F(MPersistentObject* r) {\n'
            '  r->AddChild(new GValueAttribute(1, &GFeatureIds::kDuplex));\n'
            '  const int32_t kNoId = 0;\n'
            '  r->AddChild(new GValueAttribute(1, &kNoId));\n'
            '  LoadCursorW(library, MAKEINTRESOURCEW(CursorIds::kHand));\n'
            '  list->Add(Value(kBundles, StringIds::kUntitled));\n'
            '}\n'
            'const uint32_t one = 1;\nvoid G() { std::memcpy(&first, &one, 1); }  // no id\n'
            'const GControlRow kRows[] = {{ControlIds::kCopiesEdit, HelpIds::kCopiesHelp},\n'
            '                             {ControlIds::kCopiesLabel, -1}, {0, 0}};\n'
            'const IMAGE_RESOURCE_CONTROL kPage[] = {{kCopiesEdit, E, u"1", 16, 34, 50, 22, 0}};\n'
            'const IMAGE_RESOURCE_DIALOG kDialogs[] = {Page(DialogIds::kBasicsPage, kPage)};\n'
            'const PictureLayer kLayers[] = {{PictureIds::kBanner, 1}};\n'
            'const int32_t kDeviceIds[2] = {GFeatureIds::kDuplex, GFeatureIds::kXLRenderMode};\n')
        self.assert_source_rejected([
            ('const int32_t kLocal = 177;\nvoid F() { bundle->SetClip(new GClipToPage(&kLocal)); }',
             'driver/A.cpp:2: an id passed by address uses kLocal, defined here as 177'),
            ('const GControlRow kRows[] = {{1021, HelpIds::kCopiesHelp}, {0, 0}};',
             'a control row writes the id 1021 as a number'),
            ('const GControlRow kRows[] = {{ControlIds::kCopiesEdit, 101}, {0, 0}};',
             'a control row\'s help id writes the id 101 as a number'),
            ('const IMAGE_RESOURCE_CONTROL kPage[] = {\n    {1021, E, u"1", 16, 34, 50, 22, 0},\n};',
             'driver/A.cpp:2: a dialog template\'s control writes the id 1021 as a number'),
            ('const IMAGE_RESOURCE_DIALOG kDialogs[] = {Page(1000, kPage, u"Basics")};',
             'a dialog template writes the id 1000 as a number'),
            ('void F() { LoadBitmapW(library, MAKEINTRESOURCEW(2100)); }',
             'the resource MAKEINTRESOURCEW writes the id 2100'),
            ('void F() { list->Add(Value(kBundles, 14131)); }', 'the value of kBundles writes the id 14131'),
            ('const PictureLayer kLayers[] = {\n    {PictureIds::kBanner, 1},\n    {2109, 2},\n};',
             'driver/A.cpp:3: a picture table\'s bitmap writes the id 2109'),
            ('const int32_t kDeviceIds[3] = {416,\n    417, GFeatureIds::kDuplex};',
             'driver/A.cpp:2: the array of ids kDeviceIds writes the id 417 as a number'),
            # a copy of an id under its header's name
            ('struct P {\n  static constexpr int16_t kLetter = 1;\n};',
             'driver/A.cpp:2: kLetter copies the id GPaperIds::kLetter'),
        ])
        # A constant of the header beside the source counts as the source's own.
        code, out = run(dict(DECLARATIONS, **{'driver/C.h': 'struct C { static constexpr int32_t kTyped = 377; };\n',
                                              'driver/C.cpp': 'void C::F(MPersistentObject* r) { Find(r, kTyped); }\n'}))
        self.assertEqual(code, 1, out)
        self.assertIn('driver/C.cpp:1: Find\'s id (model/GSettingQuery.h:2) uses kTyped, defined here as 377', out)


# Reader families that took a number unseen while the check was a list of
# call names; each must be found from its declarations and refuse one.
READER_FAMILIES = ('Find', 'FindPath', 'FindById', 'NumberOr', 'NumberAt', 'ShortOr', 'ShortAt', 'TextAt',
                   'ValueOf', 'FindValue', 'SetNumber', 'FindGroup', 'UseChild', 'FindSetting', 'FindJobOption',
                   'RemoveChildById', 'SetFeatureId', 'ChildWithId', 'ValueIn', 'SetValueIn',
                   'CopyInto', 'HasChild', 'JobOption', 'JobOptionOr', 'CapabilityBits', 'GetOr', 'FindMedia',
                   'MeasurePixels', 'LoadUIString', 'LoadResourceString', 'OpenSheet',
                   'CreateTimedMessage', 'DrawControlBitmap')
# Families the product calls with a value read elsewhere only.
FOUND_FAMILIES = ('ForFeatureId', 'CreateMediaForPaper')
NAMED_ID = re.compile(r'^(?:\w+::)?(k\w+)$')


class ProjectTreeTest(unittest.TestCase):
    """A copy of the project's own sources with a number put in place of a
    named id at one call of each id-taking function (the first call in the
    product that names an id of an id header there): each is refused at its
    line."""

    @classmethod
    def setUpClass(cls):
        cls.checker = check_ids.load(ROOT, read_list(os.path.join(ROOT, 'layers.txt')))
        names = set()
        for header in check_ids.ID_HEADERS:
            if header in cls.checker.codes:
                names |= {m.group(2) for m in check_ids.CONSTANT.finditer(cls.checker.codes[header])}
        # family -> (file, offset of the named id, its text)
        cls.sites = {}
        for path in sorted(cls.checker.checked):
            code = cls.checker.codes[path]
            for m in re.finditer(r'(?<![\w~])([A-Za-z_]\w*)\s*\(', code):
                name = m.group(1)
                if name not in cls.checker.id_name_set or name in cls.sites:
                    continue
                args = split_arguments(code, m.end() - 1)
                for d in cls.checker.functions[name]:
                    for i in d.single + d.listed if d.takes(len(args)) else ():
                        text, at = args[i]
                        if i in d.listed and text.strip().startswith('{'):
                            # the first element of a braced list
                            text, at = split_arguments(code, at + text.index('{'))[0]
                        named = NAMED_ID.match(text.strip())
                        if named and named.group(1) in names and name not in cls.sites:
                            cls.sites[name] = (path, at + len(text) - len(text.lstrip()), text.strip())

    def test_every_reader_family_is_found_from_its_declarations(self):
        found = {name for name, _, _ in self.checker.families()}
        self.assertEqual([f for f in READER_FAMILIES + FOUND_FAMILIES if f not in found], [])
        self.assertEqual([f for f in READER_FAMILIES if f not in self.sites], [],
                         'a reader family with no call naming an id in the product')

    def test_a_number_in_place_of_a_named_id_is_refused_in_every_family(self):
        by_file = {}
        for name, (path, offset, text) in self.sites.items():
            by_file.setdefault(path, []).append((offset, text, name))
        missed = []
        for path, sites in sorted(by_file.items()):
            code = self.checker.codes[path]
            lines = check_ids.Lines(code)
            mutated = code
            for offset, text, _ in sorted(sites, reverse=True):
                mutated = mutated[:offset] + '4093' + mutated[offset + len(text):]
            problems = self.checker.problems_in(path, mutated)
            for offset, text, name in sites:
                where = '%s:%d:' % (path, lines(offset))
                if not any(p.startswith(where) and '4093' in p for p in problems):
                    missed.append('%s %s (was %s)' % (name, where, text))
        self.assertEqual(missed, [])
        self.assertGreater(len(self.sites), 100)


if __name__ == '__main__':
    unittest.main()
