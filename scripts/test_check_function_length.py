#!/usr/bin/env python3
"""The function-length check on small trees: what it measures, what it
accepts and what it reports."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_function_length  # noqa: E402

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_function_length.py')


def measured(text):
    """{name: (first line, last line)} of the functions of a source."""
    return {name: (first, last) for name, first, last in
            check_function_length.functions(check_function_length.strip_code(text))}


def body(lines):
    return ''.join('  step(%d);\n' % i for i in range(lines))


def run(files, *paths, limit=None):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
        args = [sys.executable, CHECK, '--root', root] + (['--max', str(limit)] if limit else []) + list(paths)
        done = subprocess.run(args, capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class MeasureTest(unittest.TestCase):
    def test_each_kind_of_definition_is_measured_from_its_first_line_to_its_closing_brace(self):
        found = measured(
            '#include <vector>\n'                                   # 1
            'namespace outer {\n'                                   # 2
            'int Free(int a,\n'                                     # 3
            '         int b) {\n'                                   # 4
            '  return a + b;\n'                                     # 5
            '}\n'                                                   # 6
            'class Box : public Base {\n'                           # 7
            ' public:\n'                                            # 8
            '  Box(int w) : w_(w), h_{w} {\n'                       # 9
            '    Fill();\n'                                         # 10
            '  }\n'                                                 # 11
            '  int Area() const override { return w_ * h_; }\n'     # 12
            ' private:\n'                                           # 13
            '  int w_ = 0;\n'                                       # 14
            '  int h_{0};\n'                                        # 15
            '};\n'                                                  # 16
            'template <class T, class U>\n'                         # 17
            'auto Twice(T t) -> decltype(t) {\n'                    # 18
            '  return t + t;\n'                                     # 19
            '}\n'                                                   # 20
            '}  // namespace outer\n'                               # 21
            'const int kTable[] = {1, 2, 3};\n'                     # 22
            'Box::Box(const Box& o) noexcept : w_{o.w_}, h_(o.h_) {}\n'  # 23
            'extern "C" {\n'                                        # 24
            'void Exported() {\n'                                   # 25
            '  auto each = [](int x) {\n'                           # 26
            '    return x;\n'                                       # 27
            '  };\n'                                                # 28
            '}\n'                                                   # 29
            '}\n')                                                  # 30
        self.assertEqual(found, {
            'Free': (3, 6), 'Box': (9, 11), 'Area': (12, 12), 'Twice': (17, 20),
            'Box::Box': (23, 23), 'Exported': (25, 29)})

    def test_braces_and_quotes_in_comments_and_literals_are_not_code(self):
        found = measured(
            'void Quoted() {\n'
            '  const char* s = "}{";\n'
            "  char c = '}';\n"
            "  int n = 1'000;\n"
            '  const char16_t w = u\'\\\\\';\n'
            '  const char* r = R"x(})x";\n'
            '  // }\n'
            '  /* { */\n'
            '}\n'
            '#define OPEN {\n'
            'int After() { return 0; }\n')
        self.assertEqual(found, {'Quoted': (1, 9), 'After': (11, 11)})


class CheckTest(unittest.TestCase):
    def test_a_function_at_the_limit_passes_and_one_past_it_is_named_with_its_place(self):
        at_limit = 'void Short() {\n' + body(78) + '}\n'
        code, out = run({'host/a.cpp': at_limit}, 'host')
        self.assertEqual(code, 0, out)
        code, out = run({'host/a.cpp': at_limit, 'host/sub/b.cpp': '\nvoid Long() {\n' + body(79) + '}\n'}, 'host')
        self.assertEqual(code, 1, out)
        self.assertIn('host/sub/b.cpp:2: Long is 81 lines long', out)
        self.assertNotIn('Short', out)

    def test_the_limit_and_the_places_are_the_callers(self):
        files = {'host/a.cpp': 'void Mid() {\n' + body(20) + '}\n', 'other/b.cpp': 'void Big() {\n' + body(200) + '}\n'}
        self.assertEqual(run(files, 'host')[0], 0)
        self.assertEqual(run(files, 'host', limit=10)[0], 1)
        self.assertEqual(run(files, 'host/a.cpp', 'other/b.cpp')[0], 1)
        code, out = run(files, 'nowhere')
        self.assertNotEqual(code, 0)
        self.assertIn('nowhere: no such file or folder', out)


if __name__ == '__main__':
    unittest.main()
