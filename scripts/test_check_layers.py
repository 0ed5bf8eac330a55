#!/usr/bin/env python3
"""The layer check on small trees: what it accepts and what it reports."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_layers.py')
LIST = """\
win32/include:
win32/testing: win32
win32/internal: win32
win32: w32detail
resources: win32
rw: win32
model: rw win32
tests/support: support model rw win32
tests: support model rw win32 w32test/Testing.h
"""


def run(files, graph=None, layers=LIST):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, 'layers.txt'), 'w') as f:
            f.write(layers)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
        args = [sys.executable, CHECK, '--root', root]
        if graph is not None:
            with open(os.path.join(root, 'graph.txt'), 'w') as f:
                f.write(graph)
            args += ['--cmake-graph', os.path.join(root, 'graph.txt')]
        done = subprocess.run(args, capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheckTest(unittest.TestCase):
    def assert_rejected(self, cases, tree=None, layers=LIST):
        """Each case (files added to tree, message) fails the check with
        its message."""
        for files, message in cases:
            with self.subTest(message=message):
                code, out = run(dict(tree or {}, **files), layers=layers)
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)

    def assert_source_rejected(self, header, cases):
        """Each case (text of model/A.cpp, message) fails the check beside
        the id headers with its message."""
        self.assert_rejected([({'model/A.cpp': text + '\n'}, message) for text, message in cases], header)

    def test_a_sound_tree_passes(self):
        code, out = run({
            'rw/A.h': '#include "win32/Types.h"\n#include <string>\n',
            'model/B.cpp': '#include "model/B.h"\n#include "rw/A.h"\n',
            'model/B.h': '#include "rw/A.h"\n',
            'win32/include/win32/Types.h': '#include <cstdint>\n',
            'win32/Kernel.cpp': '#include "win32/Types.h"\n#include "w32detail/Handles.h"\n',
            'win32/internal/w32detail/Handles.h': '#include "win32/Types.h"\n',
            'tests/model/BTest.cpp': '#include "support/Fixture.h"\n#include "w32test/Testing.h"\n',
            'tests/support/Fixture.h': '#include "model/B.h"\n',
            'win32/testing/w32test/Testing.h': '#include "win32/Types.h"\n',
        }, graph='rw|qv_rw|qv_win32\nmodel|qv_model|qv_rw,ZLIB::ZLIB\nwin32|qv_win32|pthread\n')
        self.assertEqual(code, 0, out)

    def test_each_violation_is_reported_with_its_line(self):
        cases = [
            # an upward include
            ({'rw/A.cpp': '#include <vector>\n#include "model/B.h"\n'}, 'rw/A.cpp:2: rw may not include "model/B.h"'),
            # product code reaching the stand-in's internals or its testing face
            ({'model/B.cpp': '#include "w32detail/Handles.h"\n'}, 'model may not include "w32detail/Handles.h"'),
            ({'model/B.cpp': '#include "w32test/Testing.h"\n'}, 'model may not include "w32test/Testing.h"'),
            # tests see the umbrella only
            ({'tests/rw/ATest.cpp': '#include "w32test/Kernel.h"\n'}, 'tests may not include "w32test/Kernel.h"'),
            # helpers beside the tests instead of in support
            ({'tests/model/Helper.h': '\n'}, 'tests/model/Helper.h: test helpers belong in tests/support'),
            # a header without its folder, and a folder the list lacks
            ({'model/B.cpp': '#include "B.h"\n'}, 'names no folder'),
            ({'pdl/C.cpp': '\n'}, 'pdl/C.cpp: its folder is not in the layer list'),
            ({'rw/A.cpp': '#include "../model/B.h"\n'}, 'is in no folder of the layer list'),
            # a test helper included beside the tests as if it were a product header
            ({'tests/rw/ATest.cpp': '#include "rw/Items.h"\n', 'tests/rw/rw/Items.h': '\n'},
             'tests/rw/ATest.cpp:1: "rw/Items.h" is no header of rw'),
        ]
        self.assert_rejected(cases)

    def test_ids_are_named_where_queries_attributes_and_control_rows_take_them(self):
        header = {'model/GFeatureIds.h': 'namespace GFeatureIds { inline constexpr int32_t kDuplex = 253; }\n'}
        accepted = {
            # queries, by-id calls and attributes that name their ids; an id
            # passed on from a parameter; 0, the model's "no id"
            'model/A.cpp': '#include "model/GFeatureIds.h"\n'
                           'void F(Root* r, int32_t id) {\n'
                           '  GSettingQuery::ShortOr(r, GFeatureIds::kDuplex, 2);\n'
                           '  NumberAt(r, id, &out);  // 253 in a comment is no id\n'
                           '  GSettingQuery::FindPath(r, {GFeatureIds::kDuplex, id});\n'
                           '  r->FindById(GFeatureIds::kDuplex);\n'
                           '  r->AddChild(new GValueAttribute(1, &GFeatureIds::kDuplex));\n'
                           '  const int32_t kNoId = 0;\n'
                           '  r->AddChild(new GValueAttribute(1, &kNoId));\n'
                           '  Text("Find(r, 253)");\n'
                           '  LoadUIString(StringIds::kPageOrderCount, &text);\n'
                           '}\n',
            # a number by address that is no id (not the id type)
            'rw/B.cpp': 'const uint32_t one = 1;\nvoid G() { std::memcpy(&first, &one, 1); }\n',
            # control rows with named controls and help, the end row and -1
            'model/Rows.cpp': 'const GControlRow kRows[] = {{ControlIds::kCopiesEdit, HelpIds::kCopiesHelp},\n'
                              '                             {ControlIds::kCopiesLabel, -1}, {0, 0}};\n'
                              'const IMAGE_RESOURCE_CONTROL kPage[] = {{kCopiesEdit, E, u"1", 16, 34, 50, 22, 0},\n'
                              '                                        {IDOK, B, u"OK", 1, 2, 3, 4, 0}};\n'
                              'const IMAGE_RESOURCE_DIALOG kDialogs[] = {Page(DialogIds::kBasicsPage, kPage)};\n',
            # the tests may use any number
            'tests/model/ATest.cpp': 'void T() { GSettingQuery::ShortOr(r, 253, 0); }\n',
        }
        code, out = run(dict(header, **accepted))
        self.assertEqual(code, 0, out)
        cases = [
            ('r = GSettingQuery::ShortOr(settings, 253, 0);', 'the query ShortOr writes the id 253 as a number'),
            ('r = NumberOr(settings,\n    0x40000017, 0);', 'model/A.cpp:2: the query NumberOr writes the id 0x40000017'),
            ('r = Find(settings, 253);', 'the query Find writes the id 253'),
            ('r = FindPath(settings, {GFeatureIds::kDuplex, 987});', 'the query FindPath writes the id 987'),
            ('r = settings->FindById(253);', 'the call FindById writes the id 253'),
            ('r = settings.RemoveChildById(253);', 'the call RemoveChildById writes the id 253'),
            ('const int32_t kLocal = 177;\nvoid F() { bundle->SetClip(new GClipToPage(&kLocal)); }',
             'model/A.cpp:2: an id passed by address uses kLocal, defined here as 177'),
            ('constexpr int kOption = 213;\nvoid F() { ShortOr(model, kOption, 0); }',
             'the query ShortOr uses kOption, defined here as 213'),
            ('const GControlRow kRows[] = {{1021, HelpIds::kCopiesHelp}, {0, 0}};',
             'a control row writes the id 1021 as a number'),
            ('const GControlRow kRows[] = {{ControlIds::kCopiesEdit, 101}, {0, 0}};',
             'a control row\'s help id writes the id 101 as a number'),
            ('const IMAGE_RESOURCE_CONTROL kPage[] = {\n    {1021, E, u"1", 16, 34, 50, 22, 0},\n};',
             'model/A.cpp:2: a dialog template\'s control writes the id 1021 as a number'),
            ('const IMAGE_RESOURCE_DIALOG kDialogs[] = {Page(1000, kPage, u"Basics")};',
             'a dialog template writes the id 1000 as a number'),
            ('void F() { LoadUIString(11051, &text); }', 'the string load LoadUIString writes the id 11051'),
        ]
        self.assert_source_rejected(header, cases)
        # A constant of the header beside the source counts as the source's own.
        code, out = run(dict(header, **{'model/C.h': 'struct C { static constexpr int32_t kTyped = 377; };\n',
                                        'model/C.cpp': 'void C::F() { view.SetInt(&kTyped, 1); }\n'}))
        self.assertEqual(code, 1, out)
        self.assertIn('model/C.cpp:1: an id passed by address uses kTyped, defined here as 377', out)

    def test_ids_are_named_where_settings_readers_papers_dialogs_and_lists_take_them(self):
        header = {'model/GFeatureIds.h': 'namespace GFeatureIds {\ninline constexpr int32_t kDuplex = 253;\n'
                                         'inline constexpr int32_t kXLRenderMode = 297;\n}\n',
                  'model/GPaperIds.h': 'namespace GPaperIds {\ninline constexpr int16_t kLargestPrintablePaper = 17384;\n}\n',
                  'model/GGeneratorClassIds.h': 'namespace GGeneratorClassIds {\n'
                                                'inline constexpr RWClassID kPclXl = 767;\n}\n',
                  'resources/DialogIds.h': 'namespace DialogIds {\ninline constexpr int kJobNoticeDialog = 11540;\n'
                                           'inline constexpr int kPromptPageMode = 30874;\n}\n'}
        accepted = ('const int32_t kDeviceIds[2] = {GFeatureIds::kDuplex, GFeatureIds::kXLRenderMode};\n'
                    'const int32_t kCopied[] = {kDuplex, kXLRenderMode};\n'
                    'constexpr RWClassID kLeadClassIds[] = {702, 661};  // class ids of their own classes\n'
                    'void F(GState* state, Group* options, GMediaPool* pool, int32_t id, int n) {\n'
                    '  CopyInto(state, options, kDuplex);\n'
                    '  for (int32_t id : {kDuplex, GFeatureIds::kXLRenderMode}) CopyInto(state, options, id);\n'
                    '  for (int32_t id : kCopied) {\n'
                    '    if (HasChild(options, id)) SetValueIn(state, id, 1);\n'
                    '  }\n'
                    '  for (int v : {1, 2, 3}) Total(v);  // no id\n'
                    '  for (int id : {4, 5}) Total(id);\n'
                    '  CopyInto(state, options, id);  // the parameter, after the loop\n'
                    '  for (int16_t degrees : {0, 90}) CopyInto(state, options, id);  // the list is not the id\n'
                    '  const int32_t value = ValueIn(options, kCopied[n], 0);\n'
                    '  uint32_t bits = 0;\n'
                    '  CapabilityBits(options, GFeatureIds::kDuplex, &bits);\n'
                    '  ChildWithId(OptionHolder(options, state, kDuplex), id);\n'
                    '  pool->FindMedia(GPaperIds::kLargestPrintablePaper, 0, 600, 600);\n'
                    '  CreateMediaForPaper(static_cast<int16_t>(value));\n'
                    '  CreateTimedMessage(DialogIds::kJobNoticeDialog, 10, a, b, c, d, e);\n'
                    '  bridge->OpenSheet(request, DialogIds::kPromptPageMode);\n'
                    '  bridge->OpenSheet(request, 0);  // the whole sheet\n'
                    '  GSettingValue::GetOr(root, GFeatureIds::kDuplex, 0);\n'
                    '  instance.JobOptionOr(kDuplex, 0);\n'
                    '  setUp.duplex = OptionAt(job, GFeatureIds::kDuplex);\n'
                    '  SV::GetOr(root, GFeatureIds::kDuplex, 0);  // the file\'s name for GSettingValue\n'
                    '  file.ReadShort(n);  // a stream\'s reader, no id\n'
                    '  cache.Get(root, 5);  // another class\'s Get\n'
                    '}\n')
        code, out = run(dict(header, **{'printpath/A.cpp': accepted}),
                        layers=LIST + 'printpath: model rw win32 resources/DialogIds.h\n')
        self.assertEqual(code, 0, out)
        # Each call that takes an id, and each way a list of ids reaches one,
        # refuses a number there.
        cases = [
            ('void F() { CopyInto(state, options, 297); }', 'the copy CopyInto writes the id 297 as a number'),
            ('void F() { ValueIn(options, 253, 0); }', 'the value ValueIn writes the id 253 as a number'),
            ('void F() { SetValueIn(state, 279, 0); }', 'the value SetValueIn writes the id 279 as a number'),
            ('void F() { ChildWithId(options, 910); }', 'the child ChildWithId writes the id 910 as a number'),
            ('void F() { if (HasChild(options, 295)) G(); }', 'the child HasChild writes the id 295 as a number'),
            ('void F() { OptionHolder(options, job, 296); }', 'the option OptionHolder writes the id 296 as a number'),
            ('void F() { CapabilityBits(caps, 113, &bits); }', 'the capability CapabilityBits writes the id 113'),
            ('void F() { pool->FindMedia(17385, 0, 600, 600); }', 'the paper of FindMedia writes the id 17385'),
            ('constexpr int16_t kLargest = 17384;\nvoid F() { pool->FindMedia(kLargest, 0, x, y); }',
             'model/A.cpp:2: the paper of FindMedia uses kLargest, defined here as 17384'),
            ('void F() { ReferenceMedium(pool, 17388, 0, resolution); }', 'the paper of ReferenceMedium writes the id 17388'),
            ('void F() { CustomLimit(17385, x, y, &w, &l); }', 'the paper of CustomLimit writes the id 17385'),
            ('void F() { CreateTimedMessage(11540, 10, a, b, c, d, e); }',
             'the dialog of CreateTimedMessage writes the id 11540'),
            ('void F() { bridge->OpenSheet(request, 30875); }', 'the sheet mode of OpenSheet writes the id 30875'),
            ('void F() { instance.JobOption(272); }', 'the job option JobOption writes the id 272 as a number'),
            ('void F() { x = JobOptionOr(271, 0); }', 'the job option JobOptionOr writes the id 271 as a number'),
            ('void F() { FindJobOption(settings, 270); }', 'the job option FindJobOption writes the id 270'),
            ('void F() { GSettingValue::GetOr(root, 265, 0); }', 'the setting GSettingValue::GetOr writes the id 265'),
            ('void F() { GSettingValue::Get(root, 265, &v); }', 'the setting GSettingValue::Get writes the id 265'),
            ('void F() { GSettingValue::Set(root, 253, 1); }', 'the setting GSettingValue::Set writes the id 253'),
            ('void F() { GSettingValue::GetText(root, 910, &t); }', 'the setting GSettingValue::GetText writes the id 910'),
            ('void F() { setUp.duplex = OptionAt(job, 297); }', 'the job set-up option OptionAt writes the id 297'),
            ('using SV = GSettingValue;\nvoid F() { SV::GetOr(root, 265, 0); }',
             'model/A.cpp:2: the setting GSettingValue::GetOr writes the id 265'),
            ('using Value = ::GSettingValue;\nvoid F() { Value::Set(root, 253, 1); }',
             'the setting GSettingValue::Set writes the id 253'),
            ('void F() {\n  for (int32_t id : {GFeatureIds::kDuplex, 297})\n    CopyInto(state, options, id);\n}',
             'model/A.cpp:2: a list of ids for the copy CopyInto writes the id 297 as a number'),
            ('void F() {\n  for (const int32_t id : {kDuplex, 208}) {\n    if (HasChild(options, id)) G();\n  }\n}',
             'model/A.cpp:2: a list of ids for the child HasChild writes the id 208'),
            ('const int32_t kCopied[] = {253, kDuplex};\nvoid F() { for (int32_t id : kCopied) CopyInto(s, o, id); }',
             'model/A.cpp:1: a list of ids for the copy CopyInto writes the id 253'),
            ('const int32_t kWatched[] = {kDuplex, 227};\nvoid F(int i) { ValueIn(options, kWatched[i], 0); }',
             'model/A.cpp:1: the array of ids for the value ValueIn writes the id 227'),
            ('void F() {\n  for (int32_t id : {kDuplex, 282}) settings.SetInt(&id, 1);\n}',
             'a list of ids for by address writes the id 282'),
            ('const int32_t kDeviceIds[3] = {416,\n    417, GFeatureIds::kDuplex};',
             'model/A.cpp:2: the array of ids kDeviceIds writes the id 417 as a number'),
            ('constexpr int32_t kMode = 297;\nvoid F() { for (int32_t id : {kMode}) CopyInto(state, options, id); }',
             'a list of ids for the copy CopyInto uses kMode, defined here as 297'),
            # Copies of the paper, generator-class and dialog ids under their header's names.
            ('struct P {\n  static constexpr int16_t kLargestPrintablePaper = 17384;\n};',
             'model/A.cpp:2: kLargestPrintablePaper copies the id GPaperIds::kLargestPrintablePaper'),
            ('constexpr RWClassID kPclXl = 767;', 'kPclXl copies the id GGeneratorClassIds::kPclXl'),
            ('constexpr int kJobNoticeDialog = 11540;', 'kJobNoticeDialog copies the id DialogIds::kJobNoticeDialog'),
        ]
        self.assert_source_rejected(header, cases)

    def test_only_the_print_job_calls_the_instance_protocol_setters(self):
        layers = LIST + 'printpath: model rw win32\nhost: printpath model rw win32\n'
        job = 'void J(I& instance) { instance.SetDocumentPending(1); instance.SetPagePending(1); instance.SetInPage(0); }\n'
        # The job's entry point and the tests may call them; a comment or a
        # declaration is no call.
        code, out = run({'printpath/GPrintJob.cpp': job, 'tests/printpath/ITest.cpp': job,
                         'printpath/GRenderInstance.h': '// SetInPage(0) is the job\'s\nvoid SetInPage(int inPage);\n'
                                                        'void SetPagePending(int p) { pagePending_ = p; }\n',
                         'printpath/GRenderInstance.cpp': 'void GRenderInstance::SetDocumentPending(int p) {}\n'},
                        layers=layers)
        self.assertEqual(code, 0, out)
        self.assert_rejected([
            ({'host/Print.cpp': 'void F(I& i) {\n  i.SetDocumentPending(1);\n}\n'},
             'host/Print.cpp:2: SetDocumentPending is the print job\'s to call'),
            ({'printpath/Other.cpp': 'void F(I* i) { i->SetPagePending(1); }\n'},
             'printpath/Other.cpp:1: SetPagePending is the print job\'s to call'),
            ({'host/Print.cpp': 'void F(I& i) { i . SetInPage(0); }\n'}, 'SetInPage is the print job\'s to call'),
            # A class derived from the instance reaches them plainly or
            # qualified.
            ({'host/Print.cpp': 'void HostInstance::Start() {\n  SetInPage(0);\n}\n'},
             'host/Print.cpp:2: SetInPage is the print job\'s to call'),
            ({'printpath/GRenderInstance.cpp': 'int GRenderInstance::Page() { GRenderInstance::SetPagePending(1); }\n'},
             'printpath/GRenderInstance.cpp:1: SetPagePending is the print job\'s to call'),
        ], layers=layers)

    def test_an_entry_may_name_one_header_that_holds_constants_only(self):
        # The settings model sees the string ids of the resources, and
        # nothing else of them; it does not link the resources' library.
        layers = LIST.replace('model: rw win32', 'model: rw win32 resources/StringIds.h')
        ids = 'namespace StringIds {\n// The untitled document.\ninline constexpr int kUntitled = 11029;\n}\n'
        tree = {'resources/StringIds.h': '#pragma once\n#include <cstdint>\n' + ids,
                'resources/StringTable.h': '\n',
                'model/B.cpp': '#include "resources/StringIds.h"\n'}
        code, out = run(tree, graph='rw|qv_rw|\nmodel|qv_model|qv_rw\nresources|qv_resources|\n', layers=layers)
        self.assertEqual(code, 0, out)
        cases = [
            ({'model/B.cpp': '#include "resources/StringTable.h"\n'},
             'model/B.cpp:1: model may not include "resources/StringTable.h"'),
            ({'resources/StringIds.h': ids + 'int LoadString(int id);\n'},
             'resources/StringIds.h: named alone by the entry of model, it must hold constants only'),
            ({'resources/StringIds.h': '#include "resources/StringTable.h"\n' + ids},
             'resources/StringIds.h: named alone by the entry of model, it may include nothing of the project'),
        ]
        self.assert_rejected(cases, tree, layers)
        code, out = run({}, layers=layers)
        self.assertEqual(code, 1, out)
        self.assertIn('resources/StringIds.h: the entry of model names it, but there is no such header', out)

    def test_string_ids_are_named_where_loaders_mappings_and_settings_take_them(self):
        header = {'resources/StringIds.h': 'namespace StringIds {\ninline constexpr int kUntitled = 11029;\n'
                                           'inline constexpr int kTray1Name = 10550;\n}\n'}
        accepted = ('void F(HMODULE m, UINT id, int n) {\n'
                    '  host->LoadResourceString(StringIds::kUntitled);\n'
                    '  LoadStringW(m, id, text, 64);\n'
                    '  new GResourceMapping(StringIds::kTray1Name + n, 284, 28, 0);\n'
                    '  new GResourceMapping(0, 284, 28, 0);  // no name\n'
                    '  list->Add(Value(kModelQuickSetName, StringIds::kUntitled));\n'
                    '  SetSheetValue(session, kBundles, bundle);\n'
                    '}\n'
                    'constexpr UINT kUntitled = StringIds::kUntitled;\n')
        code, out = run(dict(header, **{'model/A.cpp': accepted}))
        self.assertEqual(code, 0, out)
        cases = [
            ('void F() { host_->LoadResourceString(12111); }', 'the string load LoadResourceString writes the id 12111'),
            ('void F() { LoadUIStringService(11029, &text); }', 'the string load LoadUIStringService writes the id 11029'),
            ('void F(HMODULE m) { LoadStringW(m, 10120, text, 64); }', 'the string load LoadStringW writes the id 10120'),
            ('constexpr int kTrayBase = 10550;\nvoid F(int n) { new GResourceMapping(kTrayBase + n, 284, 28, 0); }',
             'model/A.cpp:2: the resource mapping\'s string uses kTrayBase, defined here as 10550'),
            ('void F() { new GResourceMapping(1301, 6, 6, 0); }', 'the resource mapping\'s string writes the id 1301'),
            ('void F() { list->Add(Value(kModelQuickSetName, 14131)); }',
             'the value of kModelQuickSetName writes the id 14131'),
            ('void F() { SetSheetValue(session, GFeatureIds::kBundles, 14113); }',
             'the value of GFeatureIds::kBundles writes the id 14113'),
            ('struct E {\n  static constexpr UINT kUntitled = 11029;\n};',
             'model/A.cpp:2: kUntitled copies the id StringIds::kUntitled; name it by its header'),
        ]
        self.assert_source_rejected(header, cases)

    def test_picture_and_cursor_ids_are_named_where_loaders_and_tables_take_them(self):
        header = {'resources/PictureIds.h': 'namespace PictureIds {\ninline constexpr int kBanner = 11253;\n'
                                            'inline constexpr int kBannerMask = 11254;\n}\n',
                  'resources/CursorIds.h': 'namespace CursorIds {\ninline constexpr int kHand = 11270;\n}\n'}
        accepted = ('const PictureLayer kLayers[] = {{PictureIds::kBanner, 1}, {PictureIds::kBannerMask, 2}};\n'
                    'void F(HWND c, int picture) {\n'
                    '  LoadCursorW(library, MAKEINTRESOURCEW(CursorIds::kHand));\n'
                    '  DrawControlBitmap(c, PictureIds::kBanner, PictureIds::kBannerMask, 1, 2);\n'
                    '  DrawControlBitmap(c, picture + 1, 0, 0, 1);  // no mask\n'
                    '  AddResourceBitmaps(library, pictures, count, {CursorIds::kHand});\n'
                    '  entries[0] = banner.PictureEntry(PictureIds::kBanner);\n'
                    '}\n')
        code, out = run(dict(header, **{'model/A.cpp': accepted}))
        self.assertEqual(code, 0, out)
        cases = [
            ('constexpr int kHandCursor = 11270;\nvoid F() { LoadCursorW(library, MAKEINTRESOURCEW(kHandCursor)); }',
             'model/A.cpp:2: the resource MAKEINTRESOURCEW uses kHandCursor, defined here as 11270'),
            ('void F() { LoadBitmapW(library, MAKEINTRESOURCEW(2100)); }',
             'the resource MAKEINTRESOURCEW writes the id 2100'),
            ('void F(HWND c) { DrawControlBitmap(c, PictureIds::kBanner, 11254, 1, 2); }',
             'the mask of DrawControlBitmap writes the id 11254'),
            ('void F(HDC dc) { OverlayBitmap(dc, 0, 0, 2111); }', 'the picture of OverlayBitmap writes the id 2111'),
            ('HBITMAP F() { return LoadUIBitmap(2100); }', 'the picture load LoadUIBitmap writes the id 2100'),
            ('void F() { entries[1] = banner.MaskEntry(11254); }', 'the picture MaskEntry writes the id 11254'),
            ('void F() { AddResourceBitmaps(library, pictures, count, {CursorIds::kHand, 11271}); }',
             'the cursors of AddResourceBitmaps writes the id 11271'),
            ('const PictureLayer kLayers[] = {\n    {PictureIds::kBanner, 1},\n    {2109, 2},\n};',
             'model/A.cpp:3: a picture table\'s bitmap writes the id 2109'),
            ('struct W {\n  static constexpr int kBanner = 11253;\n};',
             'model/A.cpp:2: kBanner copies the id PictureIds::kBanner'),
        ]
        self.assert_source_rejected(header, cases)

    def test_the_generators_parts_include_one_another_in_one_direction(self):
        layers = LIST + 'pdl: model rw win32\n'
        floors = {
            'pdl/GBase.h': '#include "model/B.h"\n',
            'pdl/pcl5e/GState.h': '#include "pdl/GBase.h"\n',
            'pdl/pcl5e/GState.cpp': '#include "pdl/pcl5e/GState.h"\n',
            'pdl/pcl5e/GRaster.h': '#include "pdl/pcl5e/GState.h"\n',
            # A second source of the raster part: it defines the raster's
            # members.
            'pdl/pcl5e/GImage.cpp': '#include "pdl/pcl5e/GRaster.h"\nvoid GRaster::Draw() {}\n',
            'pdl/pclxl/GXl.cpp': '#include "pdl/GBase.h"\n',
            'model/B.h': '\n',
        }
        code, out = run(floors, layers=layers)
        self.assertEqual(code, 0, out)
        self.assert_rejected([
            # the state reaching up to the raster closes a circle
            ({'pdl/pcl5e/GState.cpp': '#include "pdl/pcl5e/GState.h"\n#include "pdl/pcl5e/GRaster.h"\n'},
             'the parts pdl/pcl5e/GRaster.h -> pdl/pcl5e/GState.h -> pdl/pcl5e/GRaster.h include one another in a '
             'circle (pdl/pcl5e/GRaster.h:1 includes pdl/pcl5e/GState.h; pdl/pcl5e/GState.cpp:2 includes '
             'pdl/pcl5e/GRaster.h)'),
            # so does the base reaching a language's part through a source
            # that implements the state
            ({'pdl/pcl5e/GStateMore.cpp': '#include "pdl/pcl5e/GState.h"\nvoid GState::A() {}\n',
              'pdl/GBase.cpp': '#include "pdl/GBase.h"\n#include "pdl/pcl5e/GImage.h"\n',
              'pdl/pcl5e/GImage.h': '#include "pdl/pcl5e/GState.h"\n'},
             'include one another in a circle'),
            # one language reaching another's header
            ({'pdl/pclxl/GXl.cpp': '#include "pdl/pcl5e/GState.h"\n'},
             'pdl/pclxl/GXl.cpp:1: pdl/pclxl may not include "pdl/pcl5e/GState.h" (another language)'),
        ], floors, layers=layers)

    def test_circles_are_found_in_every_product_folder_and_listed_ones_tolerated(self):
        layers = LIST + 'driver: model rw win32\nmodule: driver model rw win32\n'
        tree = {
            'model/B.h': '\n',
            'model/GStore.h': '#include "model/B.h"\n',
            'model/GStore.cpp': '#include "model/GStore.h"\n',
            'model/GRecord.h': '#include "model/GStore.h"\n',
            'driver/GIds.h': 'struct GIds { static constexpr int kA = 1; };\n',
            'driver/GTable.h': '#include "driver/GIds.h"\n',
            # A source that names the ids but defines none of their class's
            # members is no part of the ids' header (else the ids would
            # reach the table and the hooks, and close circles).
            'driver/GUse.cpp': '#include "driver/GIds.h"\n#include "driver/GTable.h"\nint Use() { return GIds::kA; }\n',
            # Nor is a source of another folder, whatever it defines.
            'module/Hooks.h': '#include "driver/GIds.h"\n',
            'module/Exports.cpp': ('#include "driver/GIds.h"\n#include "module/Hooks.h"\n'
                                   'int Entry() { return GIds::kA + GIds::kA; }\nvoid GIds::Hook() {}\n'),
            # Tests are not the product: their circles are theirs.
            'tests/support/A.h': '#include "support/B.h"\n',
            'tests/support/B.cpp': '#include "support/A.h"\n',
            'tests/support/B.h': '\n',
        }
        code, out = run(tree, layers=layers)
        self.assertEqual(code, 0, out)
        closing = {'model/GStore.cpp': '#include "model/GStore.h"\n#include "model/GRecord.h"\n'}
        self.assert_rejected([
            (closing,
             'model/GRecord.h: the parts model/GRecord.h -> model/GStore.h -> model/GRecord.h include one another in '
             'a circle (model/GRecord.h:1 includes model/GStore.h; model/GStore.cpp:2 includes model/GRecord.h)'),
            # a definition at the start of a line makes the source a part
            # of the class's header
            ({'driver/GUse.cpp': '#include "driver/GIds.h"\n#include "driver/GTable.h"\nvoid GIds::Use() {}\n'},
             'the parts driver/GIds.h -> driver/GTable.h -> driver/GIds.h include one another'),
        ], tree, layers=layers)

        sys.path.insert(0, os.path.dirname(CHECK))
        import check_layers
        listed = [('model/GRecord.h', 'model/GStore.h')]
        with tempfile.TemporaryDirectory() as root:
            for path, text in dict(tree, **closing).items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), 'w') as f:
                    f.write(text)
            # A listed circle is tolerated; another is not, nor a listed
            # entry that is no circle (any more).
            self.assertEqual(check_layers.check_circles(root, listed), [])
            self.assertEqual(check_layers.check_circles(root, listed + [('model/B.h', 'model/GStore.h')]),
                             ['model/B.h: listed as an open include circle, but the parts model/B.h model/GStore.h '
                              'no longer form one; take the entry off the list'])
            found = check_layers.check_circles(root, [])
            self.assertEqual(len(found), 1, found)
            self.assertIn('model/GRecord.h -> model/GStore.h -> model/GRecord.h', found[0])
            # A circle that shrinks or grows no longer matches its entry.
            with open(os.path.join(root, 'model/B.h'), 'w') as f:
                f.write('#include "model/GRecord.h"\n')
            found = check_layers.check_circles(root, listed)
            self.assertEqual(len(found), 2, found)
            self.assertIn('the parts model/B.h -> model/GRecord.h -> model/GStore.h -> model/B.h', found[0])
            self.assertIn('model/GRecord.h: listed as an open include circle', found[1])

    def test_the_list_must_match_what_each_library_links(self):
        # model lists rw and win32, but its library links rw only (and rw
        # nothing of the project).
        code, out = run({}, graph='rw|qv_rw|\nmodel|qv_model|qv_rw\nwin32|qv_win32|\n')
        self.assertEqual(code, 1, out)
        self.assertIn('model: the list allows rw win32 but the library links rw', out)
        self.assertIn('rw: the list allows win32 but the library links nothing', out)


if __name__ == '__main__':
    unittest.main()
