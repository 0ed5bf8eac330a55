#!/usr/bin/env python3
"""The documents' reference check on a small tree: what it accepts and what it reports."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_doc_refs.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


SOURCE = {"model/GThing.cpp": "void GThing::Make() {}\nint x;\n", "model/GThing.h": "class GThing;\n",
          "tests/support/Helper.h": "struct Helper {};\n"}


class DocReferences(unittest.TestCase):
    def test_existing_references_pass(self):
        doc = ("`model/GThing.cpp:GThing::Make`, `model/GThing.h`, `model/`, `model/GThing`, "
               "`support/Helper.h:Helper`, `model/GThing.cpp:2`, `GThing.h` and `<Name>.cpp`\n"
               "```\n`no/such/file.cpp`\n```\n")
        status, out = run({**SOURCE, "docs/MAP.md": doc, "model/README.md": "`GThing.cpp`\n"})
        self.assertEqual(status, 0, out)

    def test_broken_references_are_listed(self):
        doc = ("`model/Gone.cpp`, `model/GThing.cpp:RunPrint`, `model/GThing.cpp:9`, `gone/`\n"
               "1. `model/GThing.cpp`: `Unmade` makes the thing.\n")
        status, out = run({**SOURCE, "docs/MAP.md": doc})
        self.assertEqual(status, 1)
        for expected in ("`model/Gone.cpp`: no such file", "no RunPrint in the file", "line 9 past",
                         "`gone/`: no such file", "no Unmade in the file"):
            self.assertIn(expected, out)

    def test_each_decision_names_its_code(self):
        decisions = ("# Decisions\n\n## Model\n\n"
                     "- **Anchored.** The thing is made once.\n  Code: `model/GThing.cpp:GThing::Make`.\n"
                     "- **Unanchored.** The thing is made twice, and\n  `GThing` says so without a path.\n\n"
                     "## Other\n\n- **Anchored by its folder.** In `model/`.\n")
        status, out = run({**SOURCE, "docs/DECISIONS.md": decisions})
        self.assertEqual(status, 1)
        self.assertIn('"Unanchored.": names no code', out)
        self.assertNotIn('"Anchored.', out)
        # The same entries elsewhere are not held to it.
        status, out = run({**SOURCE, "docs/MAP.md": decisions})
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
