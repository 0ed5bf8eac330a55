#!/usr/bin/env python3
"""Side-by-side figures of `qvhost print` against Ghostscript, whole processes.

Makes a photo page as a page file and as an independent PostScript
description of the same page (the image's pixels read raw from a file, so
Ghostscript decodes nothing), and documents of N pages of text, vectors and
a small image. The photo page draws one 3600 x 2700 photo-like PNG three
times on Letter at 600 dpi: across most of the page (7.5 x 5.625 inches),
at one pixel a dot (6 x 4.5 inches) and at a quarter of that (1.5 x 1.125
inches); `photo1` is the same picture drawn once, at one pixel a dot.

Each pair of processes (ours and Ghostscript's for the same page and
language) runs --runs times, the two orders interleaved (ours first in one
round, Ghostscript's first in the next), after one round that is not
counted. For each process the medians are printed of its wall time (the
clock around the whole process), its CPU time (user and system, of every
thread, from the kernel's accounting of the child) and its peak resident
memory, with the output's size and the ratios of ours to Ghostscript's.
--instructions also runs each process once under callgrind and prints the
instructions it executed, which the machine's load does not move.

    scripts/measure_print.py build/bench/qvhost [--runs 9] [--keep DIR]
        [--only photo|photo1|pages] [--languages pcl5e,pclxl,postscript]
        [--instructions]
"""
import argparse
import math
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from photo_page import write_png  # noqa: E402

W, H = 3600, 2700

# Where the photo page draws the picture, in points from the sheet's top
# left corner: (x, y, width, height). 432 x 324 points is 3600 x 2700 dots
# at 600 dpi.
PHOTO_PLACES = {
    "photo": [(36, 36, 540, 405), (36, 444, 432, 324), (477, 444, 108, 81)],
    "photo1": [(72, 72, 432, 324)],
}
LANGUAGES = (("pcl5e", "ljet4"), ("pclxl", "pxlmono"), ("postscript", "ps2write"))


def photo_rows(width, height, seed=7):
    """Top-down RGB rows: gradients, a soft highlight and a little grain."""
    rnd = random.Random(seed)
    grain = bytes(rnd.randrange(13) for _ in range(width * 3 + 997))
    rows = []
    for y in range(height):
        sky = y / height
        row = bytearray(width * 3)
        dy = (y - height * 0.35) / height
        for x in range(0, width):
            dx = (x - width * 0.65) / width
            light = math.exp(-(dx * dx + dy * dy) * 12.0)
            g = grain[(x * 3 + y * 7) % len(grain)] - 6
            r_ = 60 + 120 * sky + 75 * light + g
            g_ = 90 + 80 * (1 - sky) + 85 * light + g
            b_ = 150 + 60 * math.sin(x * 0.004) + 45 * light + g
            row[3 * x] = min(255, max(0, int(r_)))
            row[3 * x + 1] = min(255, max(0, int(g_)))
            row[3 * x + 2] = min(255, max(0, int(b_)))
        rows.append(bytes(row))
    return rows


def photo_page_file(path, places):
    with open(path, "w") as out:
        out.write("page Letter\n")
        for x, y, w, h in places:
            out.write(f"image {x} {y} {w} {h} photo.png\n")


def photo_postscript(path, raw_name, places):
    # Letter; each picture's top left corner where the page file puts it.
    with open(path, "w") as out:
        out.write("%!PS\n<< /PageSize [612 792] >> setpagedevice\n")
        for x, y, w, h in places:
            out.write(f"""gsave
{x} {792 - y - h} translate {w} {h} scale
/DeviceRGB setcolorspace
<< /ImageType 1 /Width {W} /Height {H} /BitsPerComponent 8 /Decode [0 1 0 1 0 1]
   /ImageMatrix [{W} 0 0 -{H} 0 {H}] /DataSource ({raw_name}) (r) file >> image
grestore
""")
        out.write("showpage\n")


def document(path, pages):
    lines = []
    for n in range(1, pages + 1):
        lines += [
            "page Letter",
            f"text 72 90 Arial 24 Page {n} of the document",
            "text 72 120 \"Times New Roman\" 12 Text, vectors and a small image on every page.",
            "colour 0 0 0", "pen 2", "rectangle 72 144 216 108",
            "colour 200 30 30", "brush solid", "colour 0 0 160", "pen 1", "ellipse 324 144 216 108",
            "colour 20 140 40", "brush solid", "pen none", "polygon 72 396 180 288 288 396",
            "colour 0 0 0", "pen 0.5", "polyline 324 396 360 300 396 396 432 300 468 396",
            "pen 3", "bezier 72 432 150 380 210 500 288 432",
            "image 72 468 144 108 small.png",
        ]
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def measured(command, cwd):
    """(wall seconds, CPU seconds, peak KiB) of the command as a whole process."""
    with tempfile.TemporaryFile() as errors:
        started = time.perf_counter()
        process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=errors)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - started
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            errors.seek(0)
            sys.exit(f"{' '.join(command)} failed: {errors.read().decode(errors='replace')}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def instructions(command, cwd):
    """Instructions the command executes, every thread, counted by callgrind."""
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command,
                            cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} under callgrind failed: {result.stderr[-2000:]}")
    found = re.search(r"Collected\s*:\s*(\d+)", result.stderr)
    return int(found.group(1)) if found else 0


class Figures:
    def __init__(self):
        self.walls, self.cpus, self.peaks = [], [], []

    def add(self, figures):
        wall, cpu, peak = figures
        self.walls.append(wall)
        self.cpus.append(cpu)
        self.peaks.append(peak)

    def wall(self):
        return statistics.median(self.walls)

    def cpu(self):
        return statistics.median(self.cpus)

    def peak_mb(self):
        return statistics.median(self.peaks) / 1024


def side_by_side(runs, ours, theirs, cwd):
    """Figures of both commands, one round not counted, then runs rounds in
    alternating order."""
    measured(ours, cwd)
    measured(theirs, cwd)
    mine, gs = Figures(), Figures()
    for n in range(runs):
        if n % 2 == 0:
            mine.add(measured(ours, cwd))
            gs.add(measured(theirs, cwd))
        else:
            gs.add(measured(theirs, cwd))
            mine.add(measured(ours, cwd))
    return mine, gs


def make_pictures(work):
    rows = photo_rows(W, H)
    write_png(os.path.join(work, "photo.png"), W, H, rows)
    with open(os.path.join(work, "photo.rgb"), "wb") as out:
        out.writelines(rows)
    write_png(os.path.join(work, "small.png"), 300, 225, photo_rows(300, 225, seed=3))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--make-pictures":
        make_pictures(sys.argv[2])
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("qvhost")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--keep")
    parser.add_argument("--only", choices=["photo", "photo1", "pages"], default=None)
    parser.add_argument("--languages", default="pcl5e,pclxl,postscript")
    parser.add_argument("--instructions", action="store_true")
    args = parser.parse_args()
    qvhost = os.path.abspath(args.qvhost)
    languages = [pair for pair in LANGUAGES if pair[0] in args.languages.split(",")]
    work = args.keep or tempfile.mkdtemp(prefix="qv-measure-")
    os.makedirs(work, exist_ok=True)
    state = os.path.join(work, "state")
    if not os.path.isdir(state):
        subprocess.run([qvhost, "--state", state, "install"], check=True, capture_output=True)
    if not os.path.exists(os.path.join(work, "photo.png")):
        # Made by a process of its own: the processes measured are started
        # from this one, and a child's peak memory counts what it shared
        # with its parent before it started its program.
        subprocess.run([sys.executable, os.path.abspath(__file__), "--make-pictures", work], check=True)

    def ours(page, language, out):
        return [qvhost, "--state", state, "print", "--page", page, "--language", language, "--out", out]

    def gs(page, device, out):
        return ["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "--permit-file-read=" + work + "/",
                "-sDEVICE=" + device, "-r600", "-sOutputFile=" + out, page]

    print(f"runs: {args.runs}, both orders interleaved; medians; load before: {os.getloadavg()[0]:.1f}; "
          f"work in {work}")
    for page in ("photo", "photo1"):
        if args.only not in (None, page):
            continue
        photo_page_file(os.path.join(work, f"{page}.txt"), PHOTO_PLACES[page])
        photo_postscript(os.path.join(work, f"{page}.ps"), os.path.join(work, "photo.rgb"), PHOTO_PLACES[page])
        for language, device in languages:
            mine_out, gs_out = f"ours-{page}-{language}.prn", f"gs-{page}-{device}.prn"
            mine_command = ours(f"{page}.txt", language, mine_out)
            gs_command = gs(f"{page}.ps", device, gs_out)
            mine, theirs = side_by_side(args.runs, mine_command, gs_command, work)
            size = os.path.getsize(os.path.join(work, mine_out))
            gsize = os.path.getsize(os.path.join(work, gs_out))
            print(f"{page:6} {language:10}: ours {mine.wall():5.2f} s, CPU {mine.cpu():5.2f} s, "
                  f"{mine.peak_mb():5.1f} MB, {size / 1e6:6.2f} MB out | gs {device:8} {theirs.wall():5.2f} s, "
                  f"CPU {theirs.cpu():5.2f} s, {theirs.peak_mb():5.1f} MB, {gsize / 1e6:6.2f} MB out | "
                  f"time {mine.wall() / theirs.wall():4.2f}x, CPU {mine.cpu() / theirs.cpu():4.2f}x, "
                  f"size {size / gsize:4.2f}x")
            if args.instructions:
                mi, gi = instructions(mine_command, work), instructions(gs_command, work)
                print(f"{'':6} {'':10}  instructions: ours {mi / 1e6:8.1f} M | gs {gi / 1e6:8.1f} M | "
                      f"{mi / gi:4.2f}x")
    if args.only in (None, "pages"):
        for pages in (10, 100, 500):
            name = f"doc{pages}.txt"
            document(os.path.join(work, name), pages)
            figures = Figures()
            command = ours(name, "pcl5e", f"doc{pages}.prn")
            measured(command, work)
            for _ in range(args.runs):
                figures.add(measured(command, work))
            print(f"{pages:4} pages pcl5e: {figures.wall():6.2f} s ({figures.wall() / pages * 1000:5.2f} ms a page), "
                  f"CPU {figures.cpu():6.2f} s, peak {figures.peak_mb():6.1f} MB, "
                  f"{os.path.getsize(os.path.join(work, f'doc{pages}.prn')) / 1e6:6.2f} MB out")
    print(f"load after: {os.getloadavg()[0]:.1f}")
    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
