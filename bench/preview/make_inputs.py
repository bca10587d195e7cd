#!/usr/bin/env python3
"""Writes the preview benchmark's NC programs into a folder (default: bench-inputs
under the current folder): straight moves, small arcs and a mix as a CAM program
writes them. Usage: make_inputs.py [DIR] [--lines N] (N scales every file; the
default sizes are one million straight lines, two hundred thousand arcs and half a
million mixed lines; huge_straight.ngc, ten million lines, only with --huge)."""
import argparse
import os


def straight(path, lines):
    with open(path, "w") as f:
        f.write("G21 G90 G17\nF1200\n")
        for i in range(lines):
            x = (i % 1000) * 0.125
            y = (i % 777) * 0.25
            f.write("G%d X%.3f Y%.3f\n" % (0 if i % 50 == 0 else 1, x, y))
        f.write("M2\n")


def arcs(path, lines):
    # R1 half circles back and forth along X: every arc is cut into short steps.
    with open(path, "w") as f:
        f.write("G21 G90 G17 F900\nG0 X0 Y0\n")
        for i in range(lines):
            f.write("G2 X2 Y0 R1\n" if i % 2 == 0 else "G2 X0 Y0 R1\n")
        f.write("M2\n")


def mix(path, lines):
    # Blocks of ten lines around one point: plunge, lines, an arc out and back,
    # a retract and a rapid, with a tool change and spindle every 20000 lines.
    with open(path, "w") as f:
        f.write("%\n(generated contour program)\nG17 G21 G90 G94 G64\n")
        f.write("T1 M6\nS12000 M3 M8\nG0 X0 Y0 Z5 F1500\n")
        for i in range(lines):
            x = (i // 10 % 400) * 0.25
            y = x * 0.5
            k = i % 10
            n = "N%d " % (i % 99999)
            if k == 0:
                f.write(n + "G1 Z-%.1f F400\n" % (0.1 + (i % 7) * 0.1))
            elif k == 1:
                f.write(n + "G1 X%.3f Y0 F1500\n" % x)
            elif k == 2:
                f.write(n + "G1 X0 Y%.3f\n" % y)
            elif k == 3:
                f.write(n + "G1 X%.3f Y%.3f\n" % (x, y))
            elif k == 4:
                f.write(n + "G2 X%.3f Y%.3f I2 J0\n" % (x + 4, y))
            elif k == 5:
                f.write(n + "G3 X%.3f Y%.3f R2\n" % (x, y))
            elif k == 6:
                f.write(n + "G1 X%.3f Y%.3f (finish)\n" % (x + 0.5, y + 0.5))
            elif k == 7:
                f.write(n + "G0 Z5\n")
            elif k == 8:
                if i % 20000 == 8:
                    f.write(n + "T%d M6\n" % (1 + i // 20000 % 3))
                else:
                    f.write(n + "G0 X%.3f Y%.3f\n" % (x, y))
            else:
                f.write(n + "G1 Z-0.5\n")
        f.write("M9 M5\nM2\n%\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("dir", nargs="?", default="bench-inputs")
    parser.add_argument("--lines", type=int, default=0,
                        help="lines of every file (default: each file's own size)")
    parser.add_argument("--huge", action="store_true",
                        help="also write huge_straight.ngc, ten million lines")
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    sized = lambda n: args.lines or n
    straight(os.path.join(args.dir, "straight.ngc"), sized(1_000_000))
    arcs(os.path.join(args.dir, "arcs.ngc"), sized(200_000))
    mix(os.path.join(args.dir, "mix.ngc"), sized(500_000))
    if args.huge:
        straight(os.path.join(args.dir, "huge_straight.ngc"), 10_000_000)


if __name__ == "__main__":
    main()
