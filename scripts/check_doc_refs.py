#!/usr/bin/env python3
"""Checks that every file, folder, `path:Symbol`, test and benchmark the
documents name exists, and that the documents held to it name no judge run.

The documents are docs/*.md and every README.md the repository tracks. A
reference is a span in backticks that names a path of the repository: one
with a slash or a source file's extension, optionally followed by
`:Symbol` (a name, `Class::Member` allowed) or `:line` / `:first-last`.
A path is looked up from the repository's root and from the document's
own folder, and else as the end of a tracked file's path (a header named
from its include root, a file named within its folder's README); a
symbol must stand in the file as a whole word; a line number must lie
within the file. Paths under build/, bare extensions and spans holding a
placeholder (`<folder>`, `*`) or a space are not references.

A path written bare in the prose (outside backticks and code blocks)
with a slash and a source file's extension is checked the same way; a
path with an upper-case placeholder folder (`DIR/photo.txt`) is not a
reference. A test named as `Suite.Name` (both in CamelCase, optionally
`Prefix/Suite.Name/N`) must be defined by a TEST, TEST_F, TEST_P,
TYPED_TEST or TYPED_TEST_P of that suite and name in a tracked source; a
benchmark named as `BM_Name` or a run of one (`BM_Name/rotation:1`, or a
benchmark without the prefix with its arguments) must be registered by
BENCHMARK(Name) or ->Name("Name").

Each entry of docs/DECISIONS.md (a list item that starts with a bold
title) must name at least one such reference: the code that carries the
decision, so that it can be found from there.

The documents of HELD are reference, not history: they name no seed or
case number of a judge run ("seed 530008", "case 2664",
"seed530008_case2664", "QV_JUDGE_SEED=6006"; "the judge seed",
"QV_JUDGE_SEED=N" and "QV_JUDGE_CASES=200" are not such numbers), and
README.md, once held, has a section on what the system does not do (its
heading says "does not do") of at most LIMITS_LINES lines, trailing blank
lines not counted.

Usage: check_doc_refs.py [ROOT] [--held=DOC,DOC...]; --held replaces the
list HELD (an empty value holds none). Exit status 1 lists each fault.
"""
import os
import re
import subprocess
import sys

EXTENSIONS = (".cpp", ".h", ".py", ".sh", ".md", ".txt", ".cmake", ".json", ".in", ".rc", ".def")
# What a build or a run makes, which the documents name but the repository
# does not hold: the layer graph the build records, the benchmark's page
# file and programs, the judges' output folders, the sheets' pictures.
GENERATED = {"layer-graph.txt", "photo.txt", "bench/qv_module_start", "known/", "rows/", "pages/document-1.png",
             "pages/device-1.png"}
SPAN = re.compile(r"`([^`\n]+)`")
# A walk-through's step: a file, then the function it does the step in.
STEP = re.compile(r"`([A-Za-z0-9_.\-/]+\.(?:cpp|h|py|sh))`: `([A-Za-z_~][A-Za-z0-9_:~]*)`")
REFERENCE = re.compile(r"^(?P<path>[A-Za-z0-9_.\-/]+)(?::(?P<where>[A-Za-z_~][A-Za-z0-9_:~]*|\d+(?:-\d+)?))?$")
# A path in the prose, outside backticks: a folder, a slash, a file with a
# source file's extension.
BARE = re.compile(r"(?<![\w./$<*\-])((?:[A-Za-z0-9_.\-]+/)+[A-Za-z0-9_.\-]*\.(?:cpp|h|py|sh|md|txt|cmake|json))"
                  r"(?![\w/])")
# A GoogleTest case: `Suite.Name`, or as a parameterised run names it.
TEST_REFERENCE = re.compile(r"^(?:\w+/)?(?P<suite>[A-Z]\w*[a-z]\w*)\.(?P<name>[A-Z]\w*[a-z]\w*)(?:/\w+)?$")
# A Google Benchmark: `BM_Name`, or a run of it (`BM_Name/rotation:1`);
# a benchmark without the prefix is known by its registration.
BENCHMARK_REFERENCE = re.compile(r"^(?P<name>[A-Za-z_]\w*)(?:/[\w:]+)*$")
BENCHMARK_DEFINITION = re.compile(r"\bBENCHMARK\(\s*(\w+)\s*\)|->Name\(\s*\"(\w+)\"\s*\)")
TEST_DEFINITION = re.compile(r"\b(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*(\w+)\s*,\s*(\w+)\s*\)")

# The documents held to the rules of reference, not history. The list grows to every document.
HELD = ["README.md", "bench/README.md", "cmake/README.md", "config/README.md", "docs/ARCHITECTURE.md", "docs/CI.md",
        "docs/DECISIONS.md", "docs/PAGE-FORMAT.md", "docs/PERFORMANCE.md", "driver/README.md", "graphics/README.md",
        "host/README.md", "model/README.md", "module/README.md", "pdl/README.md", "pdl/pcl5e/README.md",
        "pdl/pclxl/README.md", "pdl/postscript/README.md", "printpath/README.md", "printpath/filters/README.md",
        "resources/README.md", "rw/README.md", "scripts/README.md", "tests/README.md", "tests/host/README.md",
        "tests/pdljudge/README.md", "tests/settingsjudge/README.md", "tools/README.md", "ui/README.md", "ui/framework/README.md", "ui/pages/README.md",
        "win32/README.md", "winnt40/README.md"]
# A judge run's seed or case number: "seed 530008", "seeds 7001, 7002",
# "seed530008_case2664", "QV_JUDGE_SEED=6006", "cases 795 and 2073". A
# count ("QV_JUDGE_CASES=200", "12 cases") and a placeholder
# ("QV_JUDGE_SEED=N") are not.
SEED_OR_CASE = re.compile(r"(?i)(?<![a-z])(?:seeds?[ \t\n=:#_]*|cases?[ \t\n#_]*)\d+")
# README.md's section on what the system does not do, and its most lines.
LIMITS_HEADING = re.compile(r"(?i)^(#+)\s+(.*\bdoes not do\b.*)$")
LIMITS_LINES = 60


def tracked_files(root):
    """The repository's files: git's list, or a walk of the tree outside a clone."""
    try:
        return subprocess.run(["git", "ls-files"], cwd=root, capture_output=True, text=True,
                              check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, subfolders, names in os.walk(root):
            subfolders[:] = [d for d in subfolders if d not in (".git", "build")]
            files += [os.path.relpath(os.path.join(folder, n), root) for n in names]
        return files


def documents(files):
    return sorted(f for f in files if (f.startswith("docs/") and f.endswith(".md")) or os.path.basename(f) == "README.md")


def is_reference(path):
    # build/ holds what the build makes; shared/ is the folder of tools and
    # fonts beside the checkout, not part of it.
    if path.startswith(("build/", "shared/", "/", "../", "http", ".")) or "..." in path or path in GENERATED:
        return False
    if "/" in path:
        return True
    return path.endswith(EXTENSIONS)


def resolve(root, tracked, document, path):
    for base in (root, os.path.join(root, os.path.dirname(document))):
        candidate = os.path.normpath(os.path.join(base, path))
        if os.path.exists(candidate):
            return candidate
    # A source named by its stem (`host/HostFaces`, `tools/mkmodel`).
    stems = [f for f in tracked if f.startswith(path + ".") and "/" not in f[len(path):]]
    if stems:
        return os.path.join(root, sorted(stems)[0])
    # A file or folder named from an include root or from within its folder:
    # the one nearest the document.
    folder = path.rstrip("/")
    ends = [f for f in tracked if f == folder or f.endswith("/" + folder)]
    if path.endswith("/") or not ends:
        ends += sorted({f[: f.index(folder + "/") + len(folder)] for f in tracked
                        if f.startswith(folder + "/") or "/" + folder + "/" in f})
    if not ends:
        return None
    here = os.path.dirname(document)
    ends.sort(key=lambda f: (not f.startswith(here + "/"), f.count("/")))
    return os.path.join(root, ends[0])


def references(text):
    """The spans of a text that name a path of the repository."""
    found = []
    for span in SPAN.findall(text):
        match = REFERENCE.match(span.strip())
        if match and is_reference(match.group("path")):
            found.append(span)
    return found


def unanchored_decisions(text):
    """The titles of the decision entries that name no code."""
    titles = []
    for entry in re.split(r"\n(?=- \*\*|#)", text):
        title = re.match(r"- \*\*(.+?)\*\*", " ".join(entry.split()))
        if title and not references(" ".join(entry.split())):
            titles.append(title.group(1))
    return titles


def is_placeholder(path):
    """A path standing for any such path: a folder in capitals (`DIR/photo.txt`)."""
    return any(re.fullmatch(r"[A-Z]+", part) for part in path.split("/")[:-1])


class Definitions:
    """The tests and benchmarks the tracked sources define, read once when first asked."""

    def __init__(self, root, tracked):
        self.root, self.tracked = root, tracked
        self.read = False
        self.tests, self.benchmarks = set(), set()

    def _read(self):
        if self.read:
            return
        self.read = True
        for f in self.tracked:
            if f.endswith((".cpp", ".h")):
                with open(os.path.join(self.root, f), encoding="utf-8", errors="replace") as source:
                    text = source.read()
                self.tests.update(TEST_DEFINITION.findall(text))
                self.benchmarks.update(a or b for a, b in BENCHMARK_DEFINITION.findall(text))

    def has_test(self, suite, name):
        self._read()
        return (suite, name) in self.tests

    def benchmark(self, span):
        """The fault of a span that names a benchmark, "" when it exists, None for no benchmark."""
        match = BENCHMARK_REFERENCE.match(span)
        if not match:
            return None
        name = match.group("name")
        if not name.startswith("BM_") and "/" not in span:
            return None
        self._read()
        if name in self.benchmarks:
            return ""
        return "no such benchmark" if name.startswith("BM_") else None


def seeds_and_cases(text):
    """Each seed or case number of a judge run the text names, with its line."""
    return [(text.count("\n", 0, m.start()) + 1, " ".join(m.group(0).split()))
            for m in SEED_OR_CASE.finditer(text)]


def limits_section(text):
    """The title and the lines of the section on what the system does not do,
    up to the next heading of its level or above; None without one."""
    lines = text.splitlines()
    fenced = False
    for start, line in enumerate(lines):
        fenced ^= line.startswith("```")
        heading = None if fenced else LIMITS_HEADING.match(line)
        if heading:
            break
    else:
        return None
    level = len(heading.group(1))
    body = []
    for line in lines[start + 1:]:
        fenced ^= line.startswith("```")
        other = None if fenced else re.match(r"^(#+)\s", line)
        if other and len(other.group(1)) <= level:
            break
        body.append(line)
    while body and not body[-1].strip():
        body.pop()
    return heading.group(2).strip(), body


def check_history(document, text):
    """What a document held to the rules of reference says of history."""
    faults = [f"{document}:{line}: names a judge run's seed or case number (\"{found}\"): say what the case shows; "
              "the numbers belong in commit messages" for line, found in seeds_and_cases(text)]
    if document == "README.md":
        section = limits_section(text)
        if section is None:
            faults.append(f"{document}: no section says what the system does not do")
        elif len(section[1]) > LIMITS_LINES:
            faults.append(f"{document}: \"{section[0]}\" has {len(section[1])} lines; keep it to {LIMITS_LINES} at "
                          "most: one short bullet per limit, each naming the test row or known fault that shows it")
    return faults


def check_where(file, where):
    if os.path.isdir(file):
        return f"names {where} in a folder"
    with open(file, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if where[0].isdigit():
        last = int(where.split("-")[-1])
        lines = text.count("\n") + 1
        return None if last <= lines else f"line {last} past the file's {lines} lines"
    for name in where.split("::"):
        if not re.search(r"(?<![A-Za-z0-9_])" + re.escape(name) + r"(?![A-Za-z0-9_])", text):
            return f"no {name} in the file"
    return None


def check(root, held=None):
    broken = []
    tracked = tracked_files(root)
    held = HELD if held is None else held
    defined = Definitions(root, tracked)
    for document in held:
        if document not in tracked:
            broken.append(f"{document}: held to the rules of reference, but no such document")
    for document in documents(tracked):
        with open(os.path.join(root, document), encoding="utf-8") as f:
            text = f.read()
        if document in held:
            broken += check_history(document, text)
        # Fenced code blocks hold commands and output, not references.
        text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
        if document == "docs/DECISIONS.md":
            for title in unanchored_decisions(text):
                broken.append(f"{document}: \"{title}\": names no code that carries it")
        for number, line in enumerate(text.splitlines(), 1):
            steps = [f"{path}:{symbol}" for path, symbol in STEP.findall(line)]
            bare = BARE.findall(SPAN.sub("``", line))
            for span in SPAN.findall(line) + steps + bare:
                test = TEST_REFERENCE.match(span.strip())
                if test:
                    if not defined.has_test(test.group("suite"), test.group("name")):
                        broken.append(f"{document}: `{span}`: no such test")
                    continue
                benchmark = defined.benchmark(span.strip())
                if benchmark is not None:
                    if benchmark:
                        broken.append(f"{document}: `{span}`: {benchmark}")
                    continue
                match = REFERENCE.match(span.strip())
                if not match or not is_reference(match.group("path")) or is_placeholder(match.group("path")):
                    continue
                path, where = match.group("path"), match.group("where")
                file = resolve(root, tracked, document, path)
                if file is None:
                    broken.append(f"{document}: `{span}`: no such file or folder")
                elif where:
                    problem = check_where(file, where)
                    if problem:
                        broken.append(f"{document}: `{span}`: {problem}")
    return broken


def main():
    arguments = sys.argv[1:]
    held = None
    for argument in list(arguments):
        if argument.startswith("--held="):
            held = [d for d in argument[len("--held="):].split(",") if d]
            arguments.remove(argument)
    root = os.path.abspath(arguments[0] if arguments else os.path.join(os.path.dirname(__file__), ".."))
    broken = check(root, held)
    for b in broken:
        print(b)
    if broken:
        print(f"check_doc_refs: {len(broken)} fault(s) in the documents")
        return 1
    print("check_doc_refs: every reference the documents make exists, and the held documents name no judge run")
    return 0


if __name__ == "__main__":
    sys.exit(main())
