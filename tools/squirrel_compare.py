#!/usr/bin/env python3
"""Compares the script runner (build/release/tools/sq/sq) with Lua 5.4 on the
benchmark scripts of bench/squirrel/scripts: best-of-N wall time of each, and,
when valgrind is installed, instructions counted by callgrind with the start-up
(an empty script) subtracted. Prints one line a script, the ratios ours / Lua,
and their geometric means. Needs lua5.4; not part of the test run.

usage: tools/squirrel_compare.py [--runs N] [--no-callgrind] [script ...]
"""
import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPTS = os.path.join(ROOT, "bench", "squirrel", "scripts")
DEFAULT_SQ = os.path.join(ROOT, "build", "release", "tools", "sq", "sq")


def wall(cmd, runs):
    best = None
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
        d = time.perf_counter() - t
        best = d if best is None else min(best, d)
    return best


def instructions(cmd):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "cg.out")
        r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + cmd,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
        m = re.search(r"Collected\s*:\s*(\d+)", r.stderr)
        if not m:
            sys.exit("callgrind printed no instruction count for " + " ".join(cmd))
        return int(m.group(1))


def geomean(xs):
    return math.exp(sum(math.log(x) for x in xs) / len(xs)) if xs else float("nan")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sq", default=DEFAULT_SQ)
    ap.add_argument("--lua", default="lua5.4")
    ap.add_argument("--no-callgrind", action="store_true")
    ap.add_argument("scripts", nargs="*")
    a = ap.parse_args()
    if not os.path.exists(a.sq):
        sys.exit("no runner at %s: build the release preset first" % a.sq)
    if not shutil.which(a.lua):
        sys.exit("%s is not installed (apt-get install lua5.4)" % a.lua)
    grind = not a.no_callgrind and shutil.which("valgrind") is not None
    names = a.scripts or sorted(f[:-4] for f in os.listdir(SCRIPTS)
                                if f.endswith(".nut") and f != "empty.nut")

    def ours(n):
        return [a.sq, os.path.join(SCRIPTS, n + ".nut")]

    def lua(n):
        return [a.lua, os.path.join(SCRIPTS, n + ".lua")]

    base_ours = base_lua = 0
    if grind:
        base_ours, base_lua = instructions(ours("empty")), instructions(lua("empty"))
    print("%-10s %10s %10s %7s" % ("script", "ours s", "lua s", "time x") +
          ("  %14s %14s %7s" % ("ours Ir", "lua Ir", "Ir x") if grind else ""))
    tr, ir = [], []
    for n in names:
        to, tl = wall(ours(n), a.runs), wall(lua(n), a.runs)
        tr.append(to / tl)
        line = "%-10s %10.3f %10.3f %7.2f" % (n, to, tl, to / tl)
        if grind:
            io = instructions(ours(n)) - base_ours
            il = instructions(lua(n)) - base_lua
            ir.append(io / il)
            line += "  %14d %14d %7.2f" % (io, il, io / il)
        print(line, flush=True)
    print("%-10s %10s %10s %7.2f" % ("geomean", "", "", geomean(tr)) +
          ("  %14s %14s %7.2f" % ("", "", geomean(ir)) if grind else ""))


if __name__ == "__main__":
    main()
