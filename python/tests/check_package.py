"""Checks that the package imports from an install and from a wheel in a
fresh virtual environment, from another working directory; with --wheel
DIR, only builds the wheel into DIR. Exit status 77 when the offline build
tools (python3-build, python3-venv) are missing."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
CALL = ("import argvet, numpy, warnings, sys; warnings.simplefilter('ignore');\n"
        "try: argvet.vet(numpy.array([1.0, -1.0]), ['double'], ['nonnegative'], 'f', 'x', 1)\n"
        "except ValueError as e: print(argvet.__file__, e.identifier)")


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, timeout=240, **kwargs)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}")
    return result.stdout


def check_import(python, env, expect_under):
    out = run([python, "-c", CALL], cwd="/", env=env).split()
    assert out[1] == "tarvex:f:expectedNonnegative", out
    assert os.path.realpath(out[0]).startswith(os.path.realpath(expect_under)), (out[0], expect_under)


def build_wheel(package, outdir):
    """Stages pyproject.toml, setup.py and the built package, and builds the wheel offline."""
    stage = tempfile.mkdtemp(prefix="argvet-wheel-")
    try:
        for name in ("pyproject.toml", "setup.py"):
            shutil.copy(os.path.join(HERE, "..", name), stage)
        shutil.copytree(package, os.path.join(stage, "argvet"), ignore=shutil.ignore_patterns("__pycache__"))
        run([sys.executable, "-m", "build", "--no-isolation", "--wheel", "--outdir", outdir, stage])
    finally:
        shutil.rmtree(stage, ignore_errors=True)
    return [os.path.join(outdir, f) for f in os.listdir(outdir) if f.endswith(".whl")][0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", required=True, help="the build tree's argvet folder")
    parser.add_argument("--build-dir", help="the CMake build tree, to install from")
    parser.add_argument("--wheel", help="only build the wheel into this folder")
    args = parser.parse_args()
    for module in ("build", "venv", "ensurepip", "setuptools", "wheel"):
        if subprocess.run([sys.executable, "-c", f"import {module}"], capture_output=True).returncode != 0:
            print(f"skipped: {sys.executable} lacks the module {module} (python3-build, python3-venv)")
            return SKIP
    if args.wheel:
        print(build_wheel(args.package, os.path.abspath(args.wheel)))
        return 0
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    with tempfile.TemporaryDirectory(prefix="argvet-package-") as tmp:
        if args.build_dir:
            prefix = os.path.join(tmp, "prefix")
            out = run(["cmake", "--install", args.build_dir, "--component", "python", "--prefix", prefix], env=env)
            inits = [line.split(": ", 1)[1] for line in out.splitlines() if line.endswith("/argvet/__init__.py")]
            assert len(inits) == 1 and inits[0].startswith(prefix + "/"), out
            installed = os.path.dirname(os.path.dirname(inits[0]))
            check_import(sys.executable, {**env, "PYTHONPATH": installed}, installed)
        wheel = build_wheel(args.package, os.path.join(tmp, "dist"))
        venv = os.path.join(tmp, "venv")
        run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", venv])
        python = os.path.join(venv, "bin", "python")
        # The system's pip, seen through --system-site-packages; nothing is downloaded.
        run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--no-build-isolation", wheel], env=env)
        check_import(python, env, venv)
    print("the package imports from an install and from a wheel in a fresh virtual environment")
    return 0


if __name__ == "__main__":
    sys.exit(main())
