#!/usr/bin/env python3
"""Side-by-side figures of `qvhost print` against Ghostscript, whole processes.

Makes a photo page (one 3600 x 2700 photo-like image, 6 x 4.5 inches at
600 dpi on Letter) as a page file and as an independent PostScript
description of the same page (the image's pixels read raw from a file), a
vector page (96 filled and stroked figures) the same two ways, and
documents of N pages of text, vectors and a small image. Each process runs
several times; the medians of wall time and of peak resident memory
(/usr/bin/time) are printed with the output sizes.

    scripts/measure_print.py build/release/qvhost [--runs 5] [--keep DIR]
"""
import argparse
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from photo_page import write_png  # noqa: E402
from vector_page import vector_page  # noqa: E402

W, H = 3600, 2700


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


def photo_postscript(path, raw_name):
    # Letter; the image's top left corner 1 inch from the sheet's top left,
    # 432 x 324 points (6 x 4.5 inches).
    with open(path, "w") as out:
        out.write(f"""%!PS
<< /PageSize [612 792] >> setpagedevice
gsave
72 {792 - 72 - 324} translate 432 324 scale
/DeviceRGB setcolorspace
<< /ImageType 1 /Width {W} /Height {H} /BitsPerComponent 8 /Decode [0 1 0 1 0 1]
   /ImageMatrix [{W} 0 0 -{H} 0 {H}] /DataSource ({raw_name}) (r) file >> image
grestore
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
    """(seconds, peak KiB, CPU seconds) of the command as a whole process."""
    result = subprocess.run(["/usr/bin/time", "-f", "%e %M %U %S"] + command, cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed: {result.stderr}")
    seconds, kib, user, system = result.stderr.strip().splitlines()[-1].split()
    return float(seconds), int(kib), float(user) + float(system)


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


def measure_vector(runs, work, ours):
    """The vector page in each language against Ghostscript's device for it:
    times and, what the page is read on, the sizes of the jobs."""
    vector_page(os.path.join(work, "vector.txt"), os.path.join(work, "vector.ps"))
    for language, device in (("pcl5e", "ljet4"), ("pclxl", "pxlmono"), ("postscript", "ps2write")):
        cpu, gcpu = [], []
        t, _ = median_of(runs, ours("vector.txt", language, f"vector-{language}.prn"), work, cpu)
        size = os.path.getsize(os.path.join(work, f"vector-{language}.prn"))
        gs = ["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=" + device, "-r600",
              f"-sOutputFile=gs-vector-{device}.prn", "vector.ps"]
        gt, _ = median_of(runs, gs, work, gcpu)
        gsize = os.path.getsize(os.path.join(work, f"gs-vector-{device}.prn"))
        print(f"vector {language:10}: ours {t:6.2f} s (CPU {cpu[0]:5.2f} s) {size:9} bytes | "
              f"gs {device:8} {gt:6.2f} s (CPU {gcpu[0]:5.2f} s) {gsize:9} bytes | "
              f"time {t / gt:4.2f}x size {size / gsize:4.2f}x")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("qvhost")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--keep")
    parser.add_argument("--only", choices=["photo", "vector", "pages"], default=None)
    args = parser.parse_args()
    qvhost = os.path.abspath(args.qvhost)
    work = args.keep or tempfile.mkdtemp(prefix="qv-measure-")
    os.makedirs(work, exist_ok=True)
    state = os.path.join(work, "state")
    if not os.path.isdir(state):
        subprocess.run([qvhost, "--state", state, "install"], check=True, capture_output=True)
    if not os.path.exists(os.path.join(work, "photo.png")):
        rows = photo_rows(W, H)
        write_png(os.path.join(work, "photo.png"), W, H, rows)
        with open(os.path.join(work, "photo.rgb"), "wb") as out:
            out.writelines(rows)
        small = photo_rows(300, 225, seed=3)
        write_png(os.path.join(work, "small.png"), 300, 225, small)
    with open(os.path.join(work, "photo.txt"), "w") as out:
        out.write("page Letter\nimage 72 72 432 324 photo.png\n")
    photo_postscript(os.path.join(work, "photo.ps"), os.path.join(work, "photo.rgb"))

    def ours(page, language, out):
        return [qvhost, "--state", state, "print", "--page", page, "--language", language, "--out", out]

    def gs(device, out):
        return ["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "--permit-file-read=" + work + "/",
                "-sDEVICE=" + device, "-r600", "-sOutputFile=" + out, "photo.ps"]

    print(f"runs: {args.runs}; medians; work in {work}")
    if args.only in (None, "photo"):
        for language, device in (("pcl5e", "ljet4"), ("pclxl", "pxlmono"), ("postscript", "ps2write")):
            cpu, gcpu = [], []
            t, m = median_of(args.runs, ours("photo.txt", language, f"ours-{language}.prn"), work, cpu)
            size = os.path.getsize(os.path.join(work, f"ours-{language}.prn"))
            gt, gm = median_of(args.runs, gs(device, f"gs-{device}.prn"), work, gcpu)
            gsize = os.path.getsize(os.path.join(work, f"gs-{device}.prn"))
            print(f"photo {language:10}: ours {t:6.2f} s (CPU {cpu[0]:5.2f} s) {m / 1024:6.1f} MB "
                  f"{size / 1e6:7.2f} MB out | gs {device:8} {gt:6.2f} s (CPU {gcpu[0]:5.2f} s) {gm / 1024:6.1f} MB "
                  f"{gsize / 1e6:7.2f} MB out | time {t / gt:4.2f}x size {size / gsize:4.2f}x")
    if args.only in (None, "vector"):
        measure_vector(args.runs, work, ours)
    if args.only in (None, "pages"):
        for pages in (10, 100, 500):
            name = f"doc{pages}.txt"
            document(os.path.join(work, name), pages)
            t, m = median_of(args.runs, ours(name, "pcl5e", f"doc{pages}.prn"), work)
            print(f"{pages:4} pages pcl5e: {t:6.2f} s ({t / pages * 1000:5.2f} ms a page), peak {m / 1024:6.1f} MB")
    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
