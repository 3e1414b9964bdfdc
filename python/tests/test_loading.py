"""The package finds the plug-in beside its own module only, and says why
when it cannot open it."""

import os
import shutil
import subprocess
import sys

import pytest

import argvet

PACKAGE = os.path.dirname(argvet.__file__)


def import_copy(tmp_path, change):
    copy = tmp_path / "argvet"
    shutil.copytree(PACKAGE, copy, ignore=shutil.ignore_patterns("__pycache__"))
    change(copy)
    env = {**os.environ, "PYTHONPATH": str(tmp_path), "LD_LIBRARY_PATH": os.path.dirname(PACKAGE) + "/argvet"}
    return subprocess.run([sys.executable, "-c", "import argvet; print(argvet.__file__)"], capture_output=True,
                          text=True, timeout=60, cwd=str(tmp_path), env=env)


def test_a_missing_plugin_is_an_import_error_that_names_it(tmp_path):
    run = import_copy(tmp_path, lambda d: os.remove(d / "argvet.so"))
    assert run.returncode != 0
    assert f"ImportError: argvet: the plug-in {tmp_path}/argvet/argvet.so is missing" in run.stderr


def test_a_broken_plugin_is_an_import_error_that_says_why(tmp_path):
    run = import_copy(tmp_path, lambda d: (d / "argvet.so").write_bytes(b"\x7fELF not really"))
    assert run.returncode != 0
    assert f"ImportError: argvet: cannot open the plug-in {tmp_path}/argvet/argvet.so" in run.stderr


def test_the_copy_beside_the_module_is_the_one_loaded(tmp_path):
    run = import_copy(tmp_path, lambda d: None)
    assert run.returncode == 0, run.stderr
    maps = subprocess.run([sys.executable, "-c", "import argvet; print(open('/proc/self/maps').read())"],
                          capture_output=True, text=True, timeout=60, cwd=str(tmp_path),
                          env={**os.environ, "PYTHONPATH": str(tmp_path)}).stdout
    plugins = {line.split()[-1] for line in maps.splitlines() if line.endswith("/argvet.so")}
    assert plugins == {f"{tmp_path}/argvet/argvet.so"}
