#!/usr/bin/env python3
"""Stops a book run of n = segs = 60 during its nesting, several times, and
says how long each stop took and whether the run's earlier files stayed as
they were.

    tools/stop_during_nesting.py BATCH [RUNS]

BATCH is a built sarvel_batch. Each run writes into a fresh folder, receives
SIGINT one second after its line "⏳ Raspored ploča..." (the nesting takes about
a minute there), and is timed from the signal to its exit. The files present
when the signal is sent are hashed before and after; the run's own lock is
the only file that may go. Exit status 0 when every run stopped within 1 s,
exited 1 and left its earlier files intact.
"""
import glob
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def digest(paths):
    out = {}
    for path in paths:
        with open(path, "rb") as f:
            out[path] = hashlib.md5(f.read()).hexdigest()
    return out


def one_run(batch):
    folder = tempfile.mkdtemp(prefix="sarvel_stop_")
    obj = os.path.join(folder, "d.obj")
    run = subprocess.Popen([batch, "--book", "--hubs", "rucno", "--n", "60", "--segs", "60", "--file", obj],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
    before, sent = {}, None
    for line in run.stdout:
        if sent is None and "Raspored ploča" in line:
            before = digest(sorted(glob.glob(os.path.join(folder, "d*"))))
            time.sleep(1.0)
            run.send_signal(signal.SIGINT)
            sent = time.monotonic()
    run.wait()
    took = time.monotonic() - sent if sent is not None else float("nan")
    after = digest(sorted(glob.glob(os.path.join(folder, "d*"))))
    changed = [p for p in before if not p.endswith(".lock") and after.get(p) != before[p]]
    new = sorted(set(after) - set(before))
    ok = sent is not None and run.returncode == 1 and took <= 1.0 and not changed and not new
    shutil.rmtree(folder, ignore_errors=True)
    print(f"exit {run.returncode}, stop took {took:.2f} s, changed {changed}, new {new}: {'ok' if ok else 'FAILED'}")
    return ok


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    good = sum(one_run(sys.argv[1]) for _ in range(runs))
    print(f"{good} of {runs} stopped within 1 s with the earlier files intact")
    return 0 if good == runs else 1


if __name__ == "__main__":
    sys.exit(main())
