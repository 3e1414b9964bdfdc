"""argvet from Python against numpy's idioms, scikit-learn and the C++ path.

Run by bench/python_run (which builds first): one process, the same arrays
for every contender. Rows: the per-call cost (removal notice filtered out,
and shown), full scans at 800 MB, 4 MiB, 1 MiB and 32 KiB with peak memory
beside numpy's temporaries, early exit at 10^3 and 10^8 elements, eight
threads over eight 100 MB arrays, and resident memory over 10^6 calls. The
C++ path is build/release/bin/argvet_bench, run for the same checks and
sizes (its --figures output).
"""

import argparse
import gc
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import timeit
import warnings

import numpy as np

import argvet

try:
    from sklearn.utils import assert_all_finite, check_array
except ImportError:  # the rows say "-"
    check_array = assert_all_finite = None

CLASSES = {"double": np.float64, "single": np.float32, "int8": np.int8, "uint8": np.uint8, "int16": np.int16,
           "uint16": np.uint16, "int32": np.int32, "uint32": np.uint32, "int64": np.int64, "uint64": np.uint64,
           "logical": np.bool_}
CHECKS = ["integer", "finite", "nonnan", "nonnegative", "positive", "nonzero", "even", "odd"]
# The checks the C++ path times for each class (the rest are decided by the class alone).
FLOAT_ONLY = {"integer", "finite", "nonnan"}
UNSIGNED_SKIP = {"nonnegative"}

IDIOMS = {
    "finite": lambda x: bool(np.isfinite(x).all()),
    "nonnan": lambda x: not np.isnan(x).any(),
    "nonnegative": lambda x: bool((x >= 0).all()),
    "positive": lambda x: bool((x > 0).all()),
    "nonzero": lambda x: bool((x != 0).any()),
    "integer": lambda x: bool(np.all(x == np.floor(x))),
    "even": lambda x: bool(np.all(np.mod(x, 2) == 0)),
    "odd": lambda x: bool(np.all(np.mod(x, 2) == 1)),
}


def timed_checks(cls):
    if cls == "logical":
        return ["positive", "nonzero", "even", "odd"]
    checks = [c for c in CHECKS if cls in ("double", "single") or c not in FLOAT_ONLY]
    return [c for c in checks if not (cls.startswith("uint") and c in UNSIGNED_SKIP)]


def fill(x, check):
    """A passing array: every element is read (nonzero: zeros but the last)."""
    x[...] = 2 if check == "even" and x.dtype != np.bool_ else (0 if check == "even" else 1)
    if check == "nonzero":
        x[...] = 0
        x.flat[-1] = 1


def best(fn, repeat, number=1):
    return min(timeit.repeat(fn, number=number, repeat=repeat)) / number


def peak_bytes(fn):
    """Resident memory's peak above where it was, while fn runs (Linux's VmHWM, reset first)."""
    def status(key):
        with open("/proc/self/status") as f:
            for line in f:
                if line.startswith(key):
                    return int(line.split()[1]) * 1024
        return 0

    gc.collect()
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    before = status("VmRSS:")
    fn()
    return max(0, status("VmHWM:") - before)


def vet_call(x, cls, check):
    return lambda: argvet.vet(x, [cls], [check], "f", "x", 1)


def cpp_figures(bench, sizes, extra):
    if not bench or not os.path.exists(bench):
        return {}, [], {}
    names = "|".join(str(s) for s in sizes)
    pattern = f"^scan/[a-z]+/[a-z0-9]+/({names})/|^call/|{extra}"
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([bench, f"--benchmark_filter={pattern}", f"--figures={out.name}"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        figures = json.load(open(out.name))
    scans = {(s["check"], s["class"], s["bytes"]): s["gbps"] for s in figures["scans"]}
    calls = {c["call"]: c["ns"] for c in figures["calls"]}
    return scans, figures.get("early_exit", []), calls


def per_call_rows(cpp_calls):
    x = np.ones((1, 1))
    classes, attributes = ["numeric"], ["scalar", "finite", "real", "nonnegative", "integer"]
    vet = argvet.vet
    rows = []
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", argvet.RemovalWarning)
        rows.append(("argvet, notice filtered out", best(lambda: vet(x, classes, attributes, "f", "x", 1), 7, 200000),
                     cpp_calls.get("1x1 double, {numeric}, 5 attributes, notice off")))
        rows.append(("argvet, no attributes, notice filtered out", best(lambda: vet(x, classes, [], "f", "x", 1), 7, 200000),
                     cpp_calls.get("1x1 double, {numeric}, no attributes, notice off")))
    with warnings.catch_warnings():
        warnings.simplefilter("default")  # shown once per call site: later calls find it in the registry
        rows.append(("argvet, notice shown (default filter)",
                     best(lambda: vet(x, classes, attributes, "f", "x", 1), 7, 100000),
                     cpp_calls.get("1x1 double, {numeric}, 5 attributes, notice on")))

    def idioms():
        return (x.dtype.kind in "fiu" and x.size == 1 and bool(np.isfinite(x).all()) and np.isrealobj(x)
                and bool((x >= 0).all()) and bool(np.all(x == np.floor(x))))

    rows.append(("numpy idioms for the same five checks", best(idioms, 7, 20000), None))
    if check_array is not None:
        rows.append(("sklearn check_array(x)", best(lambda: check_array(x), 5, 20000), None))
        rows.append(("sklearn assert_all_finite(x)", best(lambda: assert_all_finite(x), 5, 20000), None))
    return rows


def scan_rows(cpp, sizes, repeat):
    rows = []
    for cls, dtype in CLASSES.items():
        for nbytes in sizes:
            n = nbytes // np.dtype(dtype).itemsize
            x = np.empty(n, dtype)
            for check in timed_checks(cls):
                fill(x, check)
                call = vet_call(x, cls, check)
                call()
                ours = best(call, repeat if nbytes > 1 << 26 else 20, 1 if nbytes > 1 << 26 else 50)
                idiom = IDIOMS[check]
                theirs = best(lambda: idiom(x), 2 if nbytes > 1 << 26 else 10, 1 if nbytes > 1 << 26 else 10)
                big = nbytes > 1 << 26
                mem = (peak_bytes(call), peak_bytes(lambda: idiom(x))) if big else (None, None)
                cpp_gbps = cpp.get((check, cls, nbytes))
                rows.append({"check": check, "class": cls, "bytes": nbytes, "gbps": nbytes / ours / 1e9,
                             "cpp_gbps": cpp_gbps, "ratio": (nbytes / ours / 1e9) / cpp_gbps if cpp_gbps else None,
                             "numpy_gbps": nbytes / theirs / 1e9, "peak": mem[0], "numpy_peak": mem[1]})
                print(f"  {check}/{cls}/{nbytes}: {rows[-1]['gbps']:.1f} GB/s", file=sys.stderr)
            del x
            gc.collect()
    return rows


def sklearn_rows(size):
    if assert_all_finite is None:
        return []
    rows = []
    for cls in ("double", "single"):
        x = np.ones(size // np.dtype(CLASSES[cls]).itemsize, CLASSES[cls])
        ours = best(vet_call(x, cls, "finite"), 3)
        theirs = best(lambda: assert_all_finite(x), 3)
        rows.append((cls, size / ours / 1e9, size / theirs / 1e9, peak_bytes(lambda: assert_all_finite(x))))
    return rows


def early_rows():
    rows = []
    for n in (10**3, 10**8):
        x = np.ones(n)
        x[0] = np.nan

        def call():
            try:
                argvet.vet(x, ["double"], ["finite"], "f", "x", 1)
            except argvet.VetError:
                pass

        rows.append((n, best(call, 5, 2000), best(lambda: bool(np.isfinite(x).all()), 3, 1 if n > 10**6 else 2000)))
        del x
    return rows


def thread_rows(count, nbytes):
    arrays = [np.ones(nbytes // 8) for _ in range(count)]

    def one(x):
        argvet.vet(x, ["double"], ["finite"], "f", "x", 1)

    def in_turn():
        for x in arrays:
            one(x)

    def together():
        threads = [threading.Thread(target=one, args=(x,)) for x in arrays]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    def numpy_together():  # x.max() reads without a temporary and releases the GIL: the bandwidth's reference
        threads = [threading.Thread(target=x.max) for x in arrays]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    in_turn()
    sequential = best(in_turn, 5)
    parallel = best(together, 5)
    numpy_in_turn = best(lambda: [bool(np.isfinite(x).all()) for x in arrays], 2)
    numpy_parallel = best(numpy_together, 5)
    return sequential, parallel, numpy_in_turn, count * nbytes, numpy_parallel


def memory_row(calls):
    x, bad = np.ones((1, 1)), np.array([np.nan])
    classes, attributes = ["numeric"], ["scalar", "finite", "real", "nonnegative", "integer"]

    def rss():
        with open("/proc/self/statm") as f:
            return int(f.read().split()[1]) * 4096

    def run(n):
        for _ in range(n // 2):
            argvet.vet(x, classes, attributes, "f", "x", 1)
            try:
                argvet.vet(bad, classes, attributes, "f", "x", 1)
            except argvet.VetError:
                pass

    run(10000)
    before = rss()
    run(calls)
    return calls, rss() - before


def ratio(row):
    return f"{row['ratio']:.2f}" if row["ratio"] else "-"


def size_text(n):
    return f"{n // 10**6} MB" if n >= 10**8 else (f"{n >> 20} MiB" if n >= 1 << 20 else f"{n >> 10} KiB")


def ns(t):
    return f"{t * 1e9:.0f} ns" if t < 1e-5 else f"{t * 1e6:.1f} µs" if t < 1e-2 else f"{t * 1e3:.1f} ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpp-bench", default=None, help="build/release/bin/argvet_bench")
    parser.add_argument("--large", type=int, default=800_000_000)
    parser.add_argument("--quick", action="store_true", help="small sizes only, for a look")
    parser.add_argument("--json", default=None)
    args = parser.parse_args()
    warnings.simplefilter("ignore", argvet.RemovalWarning)
    sizes = [32768, 1 << 20, 4194304] + ([] if args.quick else [args.large])
    print("C++ path...", file=sys.stderr)
    cpp, cpp_early, cpp_calls = cpp_figures(args.cpp_bench, [s for s in sizes if s != 1 << 20],
                                            "^early/finite/double/")
    print("per call...", file=sys.stderr)
    calls = per_call_rows(cpp_calls)
    print("scans...", file=sys.stderr)
    scans = scan_rows(cpp, sizes, 3)
    cpp_ref = {}
    for row in scans:  # 1 MiB is compared with the C++ path's 4 MiB row (the nearest it times)
        if row["bytes"] == 1 << 20:
            row["cpp_gbps"] = cpp.get((row["check"], row["class"], 4194304))
            row["ratio"] = row["gbps"] / row["cpp_gbps"] if row["cpp_gbps"] else None
    sk = sklearn_rows(min(args.large, 400_000_000) if not args.quick else 4194304)
    early = early_rows()
    threads = thread_rows(8, 100_000_000 if not args.quick else 4_000_000)
    memory = memory_row(10**6 if not args.quick else 10**5)

    print("## Per call (1-by-1 double, {'numeric'}, five attributes)\n")
    print("| call | Python | C++ path |\n|---|---:|---:|")
    for name, t, cpp_ns in calls:
        print(f"| {name} | {ns(t)} | {f'{cpp_ns:.0f} ns' if cpp_ns else '-'} |")
    for size in sizes:
        rows = [r for r in scans if r["bytes"] == size]
        ratios = [r["ratio"] for r in rows if r["ratio"]]
        print(f"\n## Full scans, {size_text(size)}: GB/s; ratio = Python over the C++ path"
              f" (min {min(ratios):.2f}, median {sorted(ratios)[len(ratios) // 2]:.2f})\n" if ratios else
              f"\n## Full scans, {size_text(size)}\n")
        big = size > 1 << 26
        print("| check | class | Python | C++ | ratio | numpy idiom |" + (" peak (argvet) | peak (numpy) |" if big else ""))
        print("|---|---|---:|---:|---:|---:|" + ("---:|---:|" if big else ""))
        for r in rows:
            line = (f"| {r['check']} | {r['class']} | {r['gbps']:.1f} | {r['cpp_gbps'] or '-'} | "
                    f"{ratio(r)} | {r['numpy_gbps']:.1f} |")
            if big:
                line += f" {r['peak'] / 1e6:.0f} MB | {r['numpy_peak'] / 1e6:.0f} MB |"
            print(line)
    if sk:
        print("\n## finite against scikit-learn's assert_all_finite (GB/s)\n")
        print("| class | argvet | assert_all_finite | its peak memory |\n|---|---:|---:|---:|")
        for cls, ours, theirs, peak in sk:
            print(f"| {cls} | {ours:.1f} | {theirs:.1f} | {peak / 1e6:.0f} MB |")
    print("\n## Early exit: NaN first, finite on double (a failing call, error included)\n")
    print("| n | argvet | numpy isfinite(x).all() |\n|---:|---:|---:|")
    for n, t, theirs in early:
        print(f"| {n:.0e} | {ns(t)} | {ns(theirs)} |")
    for e in cpp_early:
        print(f"| C++ path, n = {e['n']:.0e} | {e['ns']:.0f} ns | |")
    seq, par, np_seq, total, np_par = threads
    print(f"\n## Eight threads, eight {size_text(total // 8)} arrays, finite\n")
    print("| one thread in turn | eight threads | speed-up | numpy isfinite in turn | numpy max, eight threads |")
    print("|---:|---:|---:|---:|---:|")
    print(f"| {ns(seq)} ({total / seq / 1e9:.1f} GB/s) | {ns(par)} ({total / par / 1e9:.1f} GB/s) | "
          f"{seq / par:.1f}x | {ns(np_seq)} | {ns(np_par)} ({total / np_par / 1e9:.1f} GB/s) |")
    n, growth = memory
    print(f"\nResident memory over {n:.0e} calls (half of them errors): {growth / 1e6:+.2f} MB")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"calls": calls, "scans": scans, "sklearn": sk, "early": early, "threads": threads,
                       "memory": memory}, f, indent=1, default=str)


if __name__ == "__main__":
    main()
