"""Every value check against a plain numpy reference, over the eleven
classes, complex data, special values, the parity edges near 2^52 and 2^53
(2^23 and 2^24 for single), empty and one-element arrays, and views."""

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from conftest import outcome

REAL_TYPES = [np.float64, np.float32, np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.int64,
              np.uint64, np.bool_]
COMPLEX_TYPES = [np.complex128, np.complex64]
NAMES = {np.float64: "double", np.float32: "single", np.bool_: "logical", np.complex128: "double",
         np.complex64: "single"}
CHECKS = ["finite", "nonnan", "real", "integer", "nonnegative", "positive", "nonzero", "even", "odd"]


def edges(dtype):
    if dtype == np.bool_:
        return [False, True]
    if np.issubdtype(dtype, np.integer):
        info = np.iinfo(dtype)
        lo, hi = int(info.min), int(info.max)
        return sorted({v for v in (lo, lo + 1, -2, -1, 0, 1, 2, 3, hi - 1, hi) if lo <= v <= hi})
    bits = 52 if np.finfo(dtype).bits == 64 else 23
    e = [2.0**bits, 2.0**(bits + 1)]
    near = [v + d for v in e for d in (-1.5, -1, -0.5, 0, 1, 2, 3)]
    return near + [-v for v in near] + [np.nan, np.inf, -np.inf, 0.0, -0.0, 0.5, -1.0, 1.0, 2.0, 3.0, 1e-310, 1e300]


@st.composite
def arrays(draw):
    dtype = draw(st.sampled_from(REAL_TYPES + COMPLEX_TYPES))
    part = {np.complex128: np.float64, np.complex64: np.float32}.get(dtype, dtype)
    pool = edges(part)
    n = draw(st.integers(0, 7))
    values = draw(st.lists(st.sampled_from(pool), min_size=n, max_size=n))
    with np.errstate(over="ignore", invalid="ignore"):
        x = np.array(values, dtype=part)
        if dtype in COMPLEX_TYPES:
            imag = draw(st.lists(st.sampled_from(pool), min_size=n, max_size=n))
            x = x + 1j * np.array(imag, dtype=part)
            x = x.astype(dtype)
    layout = draw(st.sampled_from(["flat", "column", "matrix", "strided", "reversed", "fortran"]))
    if layout == "column":
        x = x.reshape(-1, 1)
    elif layout == "matrix" and n % 2 == 0 and n:
        x = x.reshape(2, -1)
    elif layout == "fortran" and n % 2 == 0 and n:
        x = np.asfortranarray(x.reshape(2, -1))
    elif layout == "strided":
        x = np.repeat(x, 2)[::2]
    elif layout == "reversed":
        x = x[::-1]
    return x


def reference(x, check):
    cplx = np.iscomplexobj(x)
    exact = x.dtype.kind in "biu"
    with np.errstate(invalid="ignore"):
        if check == "finite":
            return bool(np.isfinite(x).all())
        if check == "nonnan":
            return not bool(np.isnan(x).any())
        if check == "real":
            return not cplx
        if cplx:
            return False
        whole = exact or bool(np.all(np.isfinite(x) & (np.floor(x) == x)))
        if check == "integer":
            return whole
        # The host's rules: only elements below (or at) zero fail, so NaN holds.
        if check == "nonnegative":
            return not bool((x < 0).any())
        if check == "positive":
            return not bool((x <= 0).any())
        if check == "nonzero":
            return bool((x != 0).any())
        values = x.astype(np.int64) if x.dtype == np.bool_ else x
        if check == "even":
            return whole and bool(np.all(np.mod(values, 2) == 0))
        return whole and bool(np.all(np.mod(values, 2) == 1))


@settings(max_examples=400, deadline=None, derandomize=True, suppress_health_check=[HealthCheck.too_slow])
@given(arrays(), st.sampled_from(CHECKS))
def test_value_check_matches_numpy(x, check):
    name = NAMES.get(x.dtype.type, x.dtype.name)
    result = outcome(x, classes=[name], attributes=[check])
    assert (result is None) == reference(x, check), (x, check, result)


@pytest.mark.parametrize("dtype", REAL_TYPES + COMPLEX_TYPES)
def test_every_class_and_check_on_its_edges(dtype):
    part = {np.complex128: np.float64, np.complex64: np.float32}.get(dtype, dtype)
    with np.errstate(over="ignore"):
        for v in edges(part):
            x = np.array([v], dtype=dtype)
            for check in CHECKS:
                name = NAMES.get(x.dtype.type, x.dtype.name)
                assert (outcome(x, classes=[name], attributes=[check]) is None) == reference(x, check), (x, check)
