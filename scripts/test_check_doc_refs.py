#!/usr/bin/env python3
"""The documents' reference check on a small tree: what it accepts and what it reports."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_doc_refs.py")
_spec = importlib.util.spec_from_file_location("check_doc_refs", CHECK)
check_doc_refs = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_doc_refs)


def tree(root, files):
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)


def run(files, held=()):
    """The check's status and faults on a tree of files, with the documents of
    `held` (none by default) held to the rules of reference, not history."""
    with tempfile.TemporaryDirectory() as root:
        tree(root, files)
        faults = check_doc_refs.check(root, list(held))
        return (1 if faults else 0), "\n".join(faults)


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

    def test_bare_paths_in_the_prose_are_checked(self):
        doc = ("See model/GThing.cpp, and (model/Gone.cpp) for the rest; DIR/photo.txt is any page file.\n"
               "    bash gone/run.sh\n")
        status, out = run({**SOURCE, "docs/MAP.md": doc})
        self.assertEqual(status, 1)
        self.assertIn("`model/Gone.cpp`: no such file", out)
        self.assertIn("`gone/run.sh`: no such file", out)
        self.assertNotIn("GThing", out)
        self.assertNotIn("photo.txt", out)


TESTS = {"tests/model/GThingTest.cpp": ("TEST(GThingTest, MakesOnce) {}\nTEST_F(ThingFixture, KeepsIt) {}\n"
                                         "TEST_P(ThingModes, ReadsBack) {}\nTYPED_TEST(ThingTypes, Hold) {}\n"),
         "bench/ThingBench.cpp": ('BENCHMARK(BM_MakeThing)->Arg(1);\nBENCHMARK(SpoolThings)->Arg(10);\n'
                                  'BENCHMARK(BM_MakeThing)->Name("BM_MakeThingPerCall");\n')}


class TestAndBenchmarkReferences(unittest.TestCase):
    def test_named_tests_and_benchmarks_must_be_defined(self):
        cases = [  # span, the fault it gives (None: none)
            ("GThingTest.MakesOnce", None),
            ("ThingFixture.KeepsIt", None),
            ("Modes/ThingModes.ReadsBack/1", None),
            ("ThingTypes.Hold", None),
            ("GThingTest.MakesTwice", "no such test"),
            ("GoneTest.MakesOnce", "no such test"),
            ("BM_MakeThing", None),
            ("BM_MakeThing/rotation:1", None),
            ("BM_MakeThingPerCall/16", None),
            ("SpoolThings/10", None),
            ("BM_Gone", "no such benchmark"),
            ("BM_Gone/10", "no such benchmark"),
            # Not a test or a benchmark: a member call, a file name in capitals,
            # a path by its stem.
            ("state.SkipWithError", None),
            ("QVUI.DLL", None),
            ("model/GThing", None),
        ]
        for span, fault in cases:
            with self.subTest(span=span):
                status, out = run({**SOURCE, **TESTS, "docs/MAP.md": f"`{span}`\n"})
                if fault is None:
                    self.assertEqual(status, 0, out)
                else:
                    self.assertEqual(status, 1)
                    self.assertIn(f"`{span}`: {fault}", out)


class ReferenceNotHistory(unittest.TestCase):
    def test_a_held_document_names_no_seed_or_case_of_a_judge_run(self):
        history = ["the judge's seed 530008 found it", "case 2664 of the run", "`seed530008_case2664`",
                   "seeds\n7001, 7002 and 31337 found none", "Seed 42", "QV_JUDGE_SEED=6006 judges it again",
                   "in cases 795 and 2073", "a row named pdl_case12", "case #17"]
        prose = ["the judge seed, printed", "QV_JUDGE_SEED=N judges the same cases", "QV_JUDGE_CASES=200",
                 "12 cases, two at a time", "the seed corpus", "a seeded page of 96 figures", "in case a page is blank",
                 "GTEST_RANDOM_SEED=N", "upper case and lower case", "the showcase 3"]
        for text in history:
            with self.subTest(text=text):
                status, out = run({"docs/CI.md": f"Intro.\n\n{text}\n"}, held=["docs/CI.md"])
                self.assertEqual(status, 1, text)
                self.assertIn("docs/CI.md:3: names a judge run's seed or case number", out)
        for text in prose:
            with self.subTest(text=text):
                status, out = run({"docs/CI.md": f"{text}\n"}, held=["docs/CI.md"])
                self.assertEqual(status, 0, out)

    def test_the_rule_holds_only_the_listed_documents(self):
        files = {"docs/CI.md": "The judge seed.\n", "docs/DECISIONS.md": "Found by seed 530008.\n"}
        self.assertEqual(run(files, held=["docs/CI.md"])[0], 0)
        status, out = run(files, held=["docs/CI.md", "docs/DECISIONS.md"])
        self.assertEqual(status, 1)
        self.assertIn('docs/DECISIONS.md:1: names a judge run\'s seed or case number ("seed 530008")', out)

    def test_a_held_document_that_is_gone_is_reported(self):
        status, out = run({"docs/CI.md": "Clean.\n"}, held=["docs/CI.md", "docs/GONE.md"])
        self.assertEqual(status, 1)
        self.assertIn("docs/GONE.md: held to the rules of reference, but no such document", out)

    def test_the_command_line_takes_the_list_and_fails_on_a_fault(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"docs/CI.md": "Found by seed 530008.\n", "docs/MAP.md": "Clean.\n"})
            for held, status in (("docs/MAP.md", 0), ("docs/MAP.md,docs/CI.md", 1), ("", 0)):
                with self.subTest(held=held):
                    done = subprocess.run([sys.executable, CHECK, root, "--held=" + held], capture_output=True,
                                          text=True)
                    self.assertEqual(done.returncode, status, done.stdout)
            # Without --held, the documents of the list that this tree lacks are reported.
            done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            self.assertEqual(done.returncode, 1)
            self.assertIn("docs/PERFORMANCE.md: held to the rules of reference, but no such document", done.stdout)


def readme(limit_lines, heading="## What it does not do", after="## Other\n\nMore.\n"):
    body = "".join(f"- limit {i}: `model/GThing.cpp`\n" for i in range(limit_lines))
    return f"# qvui\n\nWhat it is.\n\n{heading}\n{body}\n\n{after}"


class ReadmeLimits(unittest.TestCase):
    def test_the_section_on_what_the_system_does_not_do_stays_short(self):
        most = check_doc_refs.LIMITS_LINES
        cases = [  # README, whether it passes
            (readme(most), True),
            (readme(most + 1), False),
            # Trailing blank lines are not counted; a deeper heading is part of the section.
            (readme(most - 2, after="\n\n\n\n## Other\n"), True),
            (readme(most - 2, after="### Fonts\n- one more\n## Other\n"), False),
            # A heading of the same level ends it, as does the end of the file;
            # a comment in a code block is no heading.
            (readme(most, after=""), True),
            (readme(most - 4, after="```\n# a comment\nmore\n```\n## Other\n"), False),
            # A section of the first level holds the second-level sections under it.
            (readme(most - 5, heading="# What it does not do yet"), True),
            (readme(most - 4, heading="# What it does not do yet"), False),
        ]
        for text, passes in cases:
            with self.subTest(lines=text.count("\n"), passes=passes):
                status, out = run({**SOURCE, "README.md": text}, held=["README.md"])
                if passes:
                    self.assertEqual(status, 0, out)
                else:
                    self.assertEqual(status, 1)
                    self.assertIn(f"lines; keep it to {most} at most", out)

    def test_a_held_readme_without_the_section_is_reported(self):
        status, out = run({"README.md": "# qvui\n\n## Two commands\n"}, held=["README.md"])
        self.assertEqual(status, 1)
        self.assertIn("README.md: no section says what the system does not do", out)

    def test_the_length_is_not_held_while_the_readme_is_not_listed(self):
        status, out = run({**SOURCE, "README.md": readme(check_doc_refs.LIMITS_LINES * 3)})
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
