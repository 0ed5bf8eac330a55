#!/usr/bin/env python3
"""The print judge's model is its own: no file of the qvhost judge under
tests/support/ includes a product header, directly or through another
support header, save the files listed as driver-side (they drive the
product or read what it wrote, and compute no expectation).

Usage: check_judge_models.py ROOT. Exit 0 when the judge holds, 1 with one
line per include that breaks it.
"""
import os
import re
import sys

# The qvhost judge's files: the sources of its library (tests/host's
# qv_judge_support) and its test programs; every support header they
# include is followed.
JUDGE_ROOTS = [
    "tests/support/hostjudge/CaseShrinker.cpp", "tests/support/shared/JobRequests.cpp", "tests/support/hostjudge/JudgeDocument.cpp",
    "tests/support/hostjudge/JudgeOptions.cpp", "tests/support/hostjudge/JudgePaperPath.cpp", "tests/support/hostjudge/JudgePicture.cpp",
    "tests/support/hostjudge/JudgeText.cpp", "tests/support/hostjudge/LanguageComparison.cpp", "tests/support/hostjudge/PageMark.cpp",
    "tests/support/hostjudge/PrintJudge.cpp", "tests/support/hostjudge/SheetModel.cpp", "tests/support/hostjudge/SideBySidePicture.cpp",
    "tests/support/hostjudge/SideReading.cpp", "tests/host/PrintJudgeTest.cpp", "tests/host/PrintedSheetsTest.cpp",
]

# Driver-side files: they may include product headers to drive the
# product or read its output. None of the qvhost judge's needs one today:
# it runs qvhost as a program and reads the interpreters' renderings.
DRIVER_SIDE = set()

PRODUCT = ("model", "driver", "printpath", "pdl", "host", "graphics", "rw", "win32", "config", "ui", "winnt40",
           "module", "resources", "tools")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def check(root):
    faults = []
    seen = set()
    todo = list(JUDGE_ROOTS)
    while todo:
        path = todo.pop()
        if path in seen:
            continue
        seen.add(path)
        full = os.path.join(root, path)
        if not os.path.exists(full):
            faults.append("%s: listed as a judge file but missing" % path)
            continue
        with open(full, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                top = target.split("/", 1)[0]
                if top == "support":
                    todo.append("tests/" + target)
                elif top in PRODUCT and path not in DRIVER_SIDE:
                    faults.append("%s:%d: the judge includes the product's %s" % (path, number, target))
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
