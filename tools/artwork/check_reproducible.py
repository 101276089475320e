#!/usr/bin/python3
# Runs the artwork generator twice into scratch folders and checks that both runs and the committed res/ files
# are byte-identical. Exits non-zero with the differing files listed.
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def files(top):
    out = []
    for base, dirs, names in os.walk(top):
        dirs.sort()
        for n in sorted(names):
            out.append(os.path.relpath(os.path.join(base, n), top))
    return out


def main():
    with tempfile.TemporaryDirectory() as tmp:
        runs = []
        for name in ("first", "second"):
            out = os.path.join(tmp, name)
            subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--res", out], check=True)
            runs.append(out)
        first, second = files(runs[0]), files(runs[1])
        bad = []
        if first != second:
            bad.append("the two runs wrote different file lists")
        for rel in first:
            if not filecmp.cmp(os.path.join(runs[0], rel), os.path.join(runs[1], rel), shallow=False):
                bad.append("differs between runs: " + rel)
            committed = os.path.join(ROOT, "res", rel)
            if not os.path.exists(committed):
                bad.append("not committed: res/" + rel)
            elif not filecmp.cmp(os.path.join(runs[0], rel), committed, shallow=False):
                bad.append("committed file is stale (run tools/artwork/generate.py): res/" + rel)
        stray = set(files(os.path.join(ROOT, "res", "images"))) - set(
            os.path.relpath(p, "images") for p in first if p.startswith("images" + os.sep))
        for rel in sorted(stray):
            bad.append("res/images/%s is not made by the generator" % rel)
        for line in bad:
            print(line)
        print("%d files generated twice, %d problems" % (len(first), len(bad)))
        return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
