"""The stand-in host (through ctypes) and this one in one process."""

import subprocess
import sys

import pytest

PROBE_CALL = """
import ctypes, os, sys
lib, plugin = sys.argv[1], sys.argv[2]
probe = ctypes.CDLL(os.path.join(os.path.dirname(plugin), "local_host_probe.so"))
out = ctypes.create_string_buffer(512)
status = probe.hxhostProbeCall(plugin.encode(), out, len(out))
print("standin", status, out.value.decode())
"""

OURS = """
import warnings, argvet
warnings.simplefilter("ignore")
try:
    argvet.vet(-1.0, ["double"], ["positive"], "myfilter", "H", 2)
except argvet.VetError as e:
    print("ours", e.identifier)
import numpy as np
argvet.vet(np.ones(3, bool)[::2], ["logical"], ["positive", "nonnan", "nonzero"], "f", "x", 1)
"""


def run(code, standin_paths):
    result = subprocess.run([sys.executable, "-c", code, *standin_paths], capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout, result.stderr


def test_ours_first_then_the_standin_both_work(standin_paths):
    status, out, err = run(OURS + PROBE_CALL + OURS, standin_paths)
    assert status == 0, err
    assert out.split("\n")[:3] == ["ours tarvex:myfilter:expectedPositive", "standin 0 tarvex:myfilter:expectedPositive",
                                   "ours tarvex:myfilter:expectedPositive"]


def test_standin_first_refuses_clearly(standin_paths):
    status, out, err = run(PROBE_CALL + OURS, standin_paths)
    assert out.startswith("standin 0 tarvex:myfilter:expectedPositive")
    assert status != 0 and "ImportError: argvet: another host's functions" in err
    assert "import argvet before that host is loaded" in err
