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

    def test_a_generator_declares_no_setter_of_what_it_wrote(self):
        layers = LIST + 'pdl: model rw win32\n'
        cells = {
            # a cell's emit-if-different verb, a stream writer's Put, a
            # call and a comment that name a Put are all sound
            'pdl/pcl5e/GPenCell.h': 'class GPenCell {\n public:\n  void MovePenTo(int x, int y);\n'
                                    '  // not PutPen(x, y): the cell writes "PU" itself\n};\n',
            'pdl/postscript/GStream.h': 'class GStream {\n public:\n  void PutByte(int byte);\n};\n',
            'pdl/pcl5e/GPaths.h': 'inline void Draw(GStream& s) { s.PutByte(1); }\n',
            'model/B.h': '\n',
        }
        code, out = run(cells, layers=layers)
        self.assertEqual(code, 0, out)
        self.assert_rejected([
            ({'pdl/pcl5e/GState.h': 'class GState {\n public:\n  void PutPen(int16_t x, int16_t y);\n};\n'},
             'pdl/pcl5e/GState.h:3: declares the setter PutPen'),
            ({'pdl/pclxl/GXlState.h': 'struct S {\n  bool PutPaper(int16_t paper);\n};\n'},
             'pdl/pclxl/GXlState.h:2: declares the setter PutPaper'),
            ({'pdl/GBase.h': 'class B {\n  static std::unique_ptr<int>& PutTable(int id);\n};\n'},
             'pdl/GBase.h:2: declares the setter PutTable'),
        ], cells, layers=layers)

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
