#!/usr/bin/env python3
"""Side-by-side figures of `qvhost print` against Ghostscript, whole processes.

Makes a photo page (one 3600 x 2700 photo-like image, 6 x 4.5 inches at
600 dpi on Letter) as a page file and as an independent PostScript
description of the same page (the image's pixels read raw from a file), a
vector page (96 filled and stroked figures) and a text page (56 lines of
running text) the same two ways, and
documents of N pages of text, vectors and a small image. Each process runs
several times; the medians of wall time, of CPU time (user and system, every
thread) and of peak resident memory are printed with the output sizes.

    scripts/measure_print.py build/release/qvhost [--runs 5] [--keep DIR]
        [--languages pcl5e,pclxl,postscript] [--instructions]
        [--only text|photo|vector|pages]

The photo page draws the image three times: across most of the page (7.5 x
5.625 inches), at one pixel a dot (6 x 4.5 inches) and at a quarter of that;
`photo1` is the page with the image drawn once, at one pixel a dot. Ours and
Ghostscript's processes for the same page and language run in both orders
interleaved (ours first in one round, Ghostscript's first in the next),
after a round that is not counted, so that a change of the machine's load
weighs on both alike. --instructions also runs each once under callgrind
and prints the instructions executed, which the load does not move.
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
from vector_page import vector_page  # noqa: E402

W, H = 3600, 2700

# Where the photo pages draw the picture, in points from the sheet's top left
# corner: (x, y, width, height). 432 x 324 points is 3600 x 2700 dots at 600
# dpi.
PHOTO_PLACES = {
    "photo": [(36, 36, 540, 405), (36, 444, 432, 324), (477, 444, 108, 81)],
    "photo1": [(72, 72, 432, 324)],
}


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


def photo_postscript(path, raw_name, places):
    # Letter; each picture's top left corner and size where the page file
    # has them.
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
        out.write("""\
showpage
""")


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


def timed(command, cwd):
    """(seconds, peak KiB, CPU seconds) of the command as a whole process:
    the clock around it, and the kernel's accounting of the child (user and
    system time of all its threads)."""
    with tempfile.TemporaryFile() as errors:
        started = time.perf_counter()
        process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=errors)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - started
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            errors.seek(0)
            sys.exit(f"{' '.join(command)} failed: {errors.read().decode(errors='replace')}")
    return seconds, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def median_of(runs, command, cwd, cpu=None):
    times, peaks, cpus = [], [], []
    for _ in range(runs):
        t, m, c = timed(command, cwd)
        times.append(t)
        peaks.append(m)
        cpus.append(c)
    if cpu is not None:
        cpu.append(statistics.median(cpus))
    return statistics.median(times), statistics.median(peaks)


def text_page(text_path, ps_path, seed=5):
    """A Letter page of 56 lines of running text, 10 points in Arial and now
    and then 14 points in Times New Roman, as a page file and as an
    independent PostScript description of the same page (the converter's
    own sans and serif faces)."""
    rnd = random.Random(seed)
    words = ("the quarterly report shows growth in every region while costs fell and orders "
             "rose faster than planned for the year ahead of the meeting").split()
    lines, ps = ["page Letter"], ["%!PS", "<< /PageSize [612 792] >> setpagedevice"]
    y = 54
    for n in range(56):
        heading = n % 14 == 0
        face, size, ps_face = ("Times New Roman", 14, "Times-Roman") if heading else ("Arial", 10, "Helvetica")
        text = " ".join(rnd.choice(words) for _ in range(6 if heading else 14)).capitalize()
        lines.append(f'text 54 {y} "{face}" {size} {text}')
        ps.append(f"/{ps_face} findfont {size} scalefont setfont 54 {792 - y} moveto ({text}) show")
        y += 18 if heading else 12.4
    ps.append("showpage")
    with open(text_path, "w") as out:
        out.write("\n".join(lines) + "\n")
    with open(ps_path, "w") as out:
        out.write("\n".join(ps) + "\n")


def measure_page(name, make, runs, work, ours, gs):
    """A page made by make(page file, PostScript) in each language side by
    side with Ghostscript's device for it: wall and CPU time, and the sizes
    of the jobs."""
    make(os.path.join(work, f"{name}.txt"), os.path.join(work, f"{name}.ps"))
    for language, device in (("pcl5e", "ljet4"), ("pclxl", "pxlmono"), ("postscript", "ps2write")):
        mine_out, gs_out = f"{name}-{language}.prn", f"gs-{name}-{device}.prn"
        (t, _, c), (gt, _, gc) = side_by_side(runs, ours(f"{name}.txt", language, mine_out),
                                              gs(device, gs_out, f"{name}.ps"), work)
        size = os.path.getsize(os.path.join(work, mine_out))
        gsize = os.path.getsize(os.path.join(work, gs_out))
        print(f"{name:6} {language:10}: ours {t:5.2f} s, CPU {c:5.2f} s, {size:9} bytes | gs {device:8} "
              f"{gt:5.2f} s, CPU {gc:5.2f} s, {gsize:9} bytes | time {t / gt:4.2f}x, CPU {c / gc:4.2f}x, "
              f"size {size / gsize:4.2f}x")


def side_by_side(runs, ours, theirs, cwd):
    """The medians (seconds, peak KiB, CPU seconds) of both commands: a round
    not counted, then runs rounds, ours first in one and theirs in the next."""
    timed(ours, cwd)
    timed(theirs, cwd)
    mine, others = [], []
    order = ((ours, mine), (theirs, others))
    for n in range(runs):
        for command, figures in order if n % 2 == 0 else order[::-1]:
            figures.append(timed(command, cwd))
    return [tuple(statistics.median(column) for column in zip(*figures)) for figures in (mine, others)]


def instructions(command, cwd):
    """Instructions the command executes, every thread, counted by callgrind."""
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command,
                            cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} under callgrind failed: {result.stderr[-2000:]}")
    found = re.search(r"Collected\s*:\s*(\d+)", result.stderr)
    return int(found.group(1)) if found else 0


def measure_photo_pages(args, work, ours, gs):
    """The photo pages side by side with Ghostscript in each language asked for."""
    languages = [pair for pair in (("pcl5e", "ljet4"), ("pclxl", "pxlmono"), ("postscript", "ps2write"))
                 if pair[0] in args.languages.split(",")]
    for page, places in PHOTO_PLACES.items():
        with open(os.path.join(work, f"{page}.txt"), "w") as out:
            out.write("page Letter\n" + "".join(f"image {x} {y} {w} {h} photo.png\n" for x, y, w, h in places))
        photo_postscript(os.path.join(work, f"{page}.ps"), os.path.join(work, "photo.rgb"), places)
        for language, device in languages:
            mine_out, gs_out = f"ours-{page}-{language}.prn", f"gs-{page}-{device}.prn"
            mine_command = ours(f"{page}.txt", language, mine_out)
            gs_command = gs(device, gs_out, f"{page}.ps")
            (t, m, c), (gt, gm, gc) = side_by_side(args.runs, mine_command, gs_command, work)
            size = os.path.getsize(os.path.join(work, mine_out))
            gsize = os.path.getsize(os.path.join(work, gs_out))
            print(f"{page:6} {language:10}: ours {t:5.2f} s, CPU {c:5.2f} s, {m / 1024:5.1f} MB, "
                  f"{size / 1e6:6.2f} MB out | gs {device:8} {gt:5.2f} s, CPU {gc:5.2f} s, {gm / 1024:5.1f} MB, "
                  f"{gsize / 1e6:6.2f} MB out | time {t / gt:4.2f}x, CPU {c / gc:4.2f}x, size {size / gsize:4.2f}x")
            if args.instructions:
                mi, gi = instructions(mine_command, work), instructions(gs_command, work)
                print(f"{'':17}  instructions: ours {mi / 1e6:8.1f} M | gs {gi / 1e6:8.1f} M | {mi / gi:4.2f}x")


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
    parser.add_argument("--languages", default="pcl5e,pclxl,postscript")
    parser.add_argument("--instructions", action="store_true")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--keep")
    parser.add_argument("--only", choices=["text", "photo", "vector", "pages"], default=None)
    args = parser.parse_args()
    qvhost = os.path.abspath(args.qvhost)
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

    def gs(device, out, source="photo.ps"):
        return ["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "--permit-file-read=" + work + "/",
                "-sDEVICE=" + device, "-r600", "-sOutputFile=" + out, source]

    print(f"runs: {args.runs}; medians; load {os.getloadavg()[0]:.1f}; work in {work}")
    if args.only in (None, "text"):
        measure_page("text", text_page, args.runs, work, ours, gs)
    if args.only in (None, "photo"):
        measure_photo_pages(args, work, ours, gs)
    if args.only in (None, "vector"):
        measure_page("vector", vector_page, args.runs, work, ours, gs)
    if args.only in (None, "pages"):
        for pages in (10, 100, 500):
            name = f"doc{pages}.txt"
            document(os.path.join(work, name), pages)
            cpu = []
            t, m = median_of(args.runs, ours(name, "pcl5e", f"doc{pages}.prn"), work, cpu)
            print(f"{pages:4} pages pcl5e: {t:6.2f} s ({t / pages * 1000:5.2f} ms a page), CPU {cpu[0]:6.2f} s, "
                  f"peak {m / 1024:6.1f} MB")
    print(f"load after: {os.getloadavg()[0]:.1f}")
    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
