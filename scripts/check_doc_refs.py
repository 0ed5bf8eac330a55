#!/usr/bin/env python3
"""Checks that every file, folder and `path:Symbol` the documents name exists.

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

Each entry of docs/DECISIONS.md (a list item that starts with a bold
title) must name at least one such reference: the code that carries the
decision, so that it can be found from there.

Usage: check_doc_refs.py [ROOT]; exit status 1 lists each broken reference.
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


def check(root):
    broken = []
    tracked = tracked_files(root)
    for document in documents(tracked):
        with open(os.path.join(root, document), encoding="utf-8") as f:
            text = f.read()
        # Fenced code blocks hold commands and output, not references.
        text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
        if document == "docs/DECISIONS.md":
            for title in unanchored_decisions(text):
                broken.append(f"{document}: \"{title}\": names no code that carries it")
        for number, line in enumerate(text.splitlines(), 1):
            steps = [f"{path}:{symbol}" for path, symbol in STEP.findall(line)]
            for span in SPAN.findall(line) + steps:
                match = REFERENCE.match(span.strip())
                if not match or not is_reference(match.group("path")):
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
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    broken = check(root)
    for b in broken:
        print(b)
    if broken:
        print(f"check_doc_refs: {len(broken)} broken reference(s)")
        return 1
    print("check_doc_refs: every reference the documents make exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
