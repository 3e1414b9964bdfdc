"""Reference counts and memory stay as they were, after calls and errors."""

import gc
import sys
import warnings

import numpy as np
import pytest

import argvet
from conftest import UNDER_ASAN

pytestmark = pytest.mark.filterwarnings("ignore::argvet.RemovalWarning")

CALLS = [
    (np.ones((3, 2)), ["double"], ["finite", "positive"]),
    (np.array([1.0, np.nan]), ["double"], ["finite"]),
    (np.ones(4)[::2] + 1j, ["double"], ["real"]),
    ("text", ["double"], []),
    ([1.0, [2, "a"], {"k": 1}], ["cell"], ["nonempty"]),
    (np.zeros(3, np.float16), ["float16"], ["finite"]),
    (np.ones(3, ">f8"), ["double"], ["integer"]),
]


@pytest.mark.parametrize("A, classes, attributes", CALLS)
def test_reference_counts_unchanged(A, classes, attributes):
    def fresh(text):  # a new object, not one of the interpreter's shared constants
        return "".join([text, "_"])[:-1]

    classes, attributes = [fresh(c) for c in classes], [fresh(a) for a in attributes]
    function, variable, position = fresh("func"), fresh("var"), float(2 + len(classes))
    inputs = [A, classes, attributes, function, variable, position] + classes + attributes
    if isinstance(A, list):
        inputs += A
    before = [sys.getrefcount(o) for o in inputs]
    for _ in range(5):
        try:
            argvet.vet(A, classes, attributes, function, variable, position)
        except argvet.VetError:
            pass
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        for _ in range(5):
            with pytest.raises(argvet.RemovalWarning):
                argvet.vet(A, classes, attributes, function, variable, position)
    gc.collect()
    assert [sys.getrefcount(o) for o in inputs] == before


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


@pytest.mark.skipif(UNDER_ASAN, reason="AddressSanitizer keeps freed memory in quarantine")
def test_no_memory_growth_over_many_calls():
    # 10^5 calls here (the benchmark does 10^6): half of them errors, some
    # with the complex and strided layouts.
    x, bad, view = np.ones((1, 1)), np.array([np.nan]), np.ones(8)[::2] + 1j
    classes, attributes = ["numeric"], ["scalar", "finite", "real", "nonnegative", "integer"]

    def run(n):
        for _ in range(n):
            argvet.vet(x, classes, attributes, "f", "x", 1)
            try:
                argvet.vet(bad, classes, attributes, "f", "x", 1)
            except argvet.VetError:
                pass
            try:
                argvet.vet(view, classes, ["finite", "real"], "f", "x", 1)
            except argvet.VetError:
                pass

    run(5000)
    gc.collect()
    before = resident_bytes()
    run(33000)
    gc.collect()
    assert resident_bytes() - before < 1 << 20
