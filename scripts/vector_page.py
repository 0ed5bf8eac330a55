#!/usr/bin/env python3
"""Writes a vector page: one Letter page of 96 filled and stroked figures,
8 by 12 in 7.5 x 10 inches (rectangles, ellipses, star polygons, polylines
and Bezier curves in turn, of random colours and pen widths), as a page
file for qvhost print and as an independent PostScript description of the
same page for other converters to compare with.

Usage: vector_page.py PAGE.txt PAGE.ps
"""
import math
import random
import sys


def vector_page(text_path, ps_path, seed=11):
    """The page file at text_path, the PostScript at ps_path."""
    rnd = random.Random(seed)
    quarter = 0.5522847498  # the control points of a quarter ellipse
    lines = ["page Letter"]
    ps = ["%!PS", "<< /PageSize [612 792] >> setpagedevice", "0 792 translate 1 -1 scale"]

    def colour():
        return tuple(rnd.randrange(256) for _ in range(3))

    def state(brush, pen, width):
        out = [f"colour {brush[0]} {brush[1]} {brush[2]}", "brush solid"] if brush else ["brush none"]
        out += [f"colour {pen[0]} {pen[1]} {pen[2]}", f"pen {width}"] if pen else ["pen none"]
        return out

    def paint(path, brush, pen, width):
        out = []
        if brush:
            out.append(f"gsave {brush[0] / 255:.4f} {brush[1] / 255:.4f} {brush[2] / 255:.4f} setrgbcolor "
                       f"{path} fill grestore")
        if pen:
            out.append(f"gsave {pen[0] / 255:.4f} {pen[1] / 255:.4f} {pen[2] / 255:.4f} setrgbcolor "
                       f"{width} setlinewidth {path} stroke grestore")
        return " ".join(out)

    def through(points, close=False):
        path = f"newpath {points[0][0]} {points[0][1]} moveto " + " ".join(f"{x} {y} lineto" for x, y in points[1:])
        return path + (" closepath" if close else "")

    for row in range(12):
        for col in range(8):
            x0, y0 = 36 + col * 67.5, 36 + row * 60
            kind = (row * 8 + col) % 5
            brush = colour() if rnd.random() < 0.7 else None
            pen = colour() if rnd.random() < 0.8 or brush is None else None
            width = rnd.choice([0, 0.5, 1, 1.5, 2, 3])
            w, h = rnd.randrange(30, 60), rnd.randrange(25, 52)
            if kind == 0:
                lines += state(brush, pen, width) + [f"rectangle {x0} {y0} {w} {h}"]
                ps.append(paint(through([(x0, y0), (x0 + w, y0), (x0 + w, y0 + h), (x0, y0 + h)], True),
                                brush, pen, width))
            elif kind == 1:
                lines += state(brush, pen, width) + [f"ellipse {x0} {y0} {w} {h}"]
                cx, cy, rx, ry = x0 + w / 2, y0 + h / 2, w / 2, h / 2
                kx, ky = rx * quarter, ry * quarter
                path = (f"newpath {cx + rx} {cy} moveto {cx + rx} {cy + ky} {cx + kx} {cy + ry} {cx} {cy + ry} curveto "
                        f"{cx - kx} {cy + ry} {cx - rx} {cy + ky} {cx - rx} {cy} curveto "
                        f"{cx - rx} {cy - ky} {cx - kx} {cy - ry} {cx} {cy - ry} curveto "
                        f"{cx + kx} {cy - ry} {cx + rx} {cy - ky} {cx + rx} {cy} curveto closepath")
                ps.append(paint(path, brush, pen, width))
            elif kind == 2:
                n = rnd.randrange(5, 12)
                points = []
                for k in range(n):
                    a = 2 * math.pi * k / n
                    r = (0.5 if k % 2 else 1.0) * min(w, h) / 2
                    points.append((round(x0 + w / 2 + r * math.cos(a), 1), round(y0 + h / 2 + r * math.sin(a), 1)))
                lines += state(brush, pen, width) + ["polygon " + " ".join(f"{x} {y}" for x, y in points)]
                ps.append(paint(through(points, True), brush, pen, width))
            elif kind == 3:
                pen = pen or colour()
                n = rnd.randrange(8, 40)
                points = [(round(x0 + w * k / (n - 1), 1), round(y0 + h / 2 + (h / 2) * math.sin(k * 0.7 + row), 1))
                          for k in range(n)]
                lines += state(None, pen, width) + ["polyline " + " ".join(f"{x} {y}" for x, y in points)]
                ps.append(paint(through(points), None, pen, width))
            else:
                pen = pen or colour()
                points = [(x0, y0 + h)]
                for _ in range(3):
                    points += [(round(x0 + rnd.random() * w, 1), round(y0 + rnd.random() * h, 1)) for _ in range(3)]
                lines += state(None, pen, width) + ["bezier " + " ".join(f"{x} {y}" for x, y in points)]
                path = f"newpath {points[0][0]} {points[0][1]} moveto " + " ".join(
                    f"{points[i][0]} {points[i][1]} {points[i + 1][0]} {points[i + 1][1]} "
                    f"{points[i + 2][0]} {points[i + 2][1]} curveto" for i in range(1, len(points), 3))
                ps.append(paint(path, None, pen, width))
    ps.append("showpage")
    with open(text_path, "w") as out:
        out.write("\n".join(lines) + "\n")
    with open(ps_path, "w") as out:
        out.write("\n".join(ps) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    vector_page(sys.argv[1], sys.argv[2])
