"""How Python values become host arrays: class, size and storage, one row each."""

import numpy as np
import pytest

import argvet
from conftest import class_name, holds, outcome

scipy_sparse = pytest.importorskip("scipy.sparse")

CLASSES = [
    (np.zeros(2, np.float64), "double"),
    (np.zeros(2, np.float32), "single"),
    (np.zeros(2, np.int8), "int8"),
    (np.zeros(2, np.uint8), "uint8"),
    (np.zeros(2, np.int16), "int16"),
    (np.zeros(2, np.uint16), "uint16"),
    (np.zeros(2, np.int32), "int32"),
    (np.zeros(2, np.uint32), "uint32"),
    (np.zeros(2, np.int64), "int64"),
    (np.zeros(2, np.uint64), "uint64"),
    (np.zeros(2, np.bool_), "logical"),
    (np.zeros(2, np.complex128), "double"),
    (np.zeros(2, np.complex64), "single"),
    (np.zeros(2, np.float16), "float16"),
    (np.zeros(2, np.longdouble), "float128"),
    (np.array(["ab"]), "str64"),
    (np.array([object()]), "object"),
    (np.zeros(2, "datetime64[s]"), "datetime64[s]"),
    (np.zeros(2, [("a", "i4")]), "void32"),
    (np.float32(1), "single"),
    (np.int64(1), "int64"),
    (np.uint8(1), "uint8"),
    (np.bool_(True), "logical"),
    (np.complex64(1), "single"),
    (np.float16(1), "float16"),
    (1, "double"),
    (2.5, "double"),
    (True, "logical"),
    (1j, "double"),
    ("text", "char"),
    ("", "char"),
    ([1, "a"], "cell"),
    ((), "cell"),
    ({"a": 1}, "struct"),
    (None, "double"),
    (scipy_sparse.csr_matrix(np.eye(2)), "double"),
    (scipy_sparse.csc_matrix(np.eye(2, dtype=bool)), "logical"),
    (scipy_sparse.lil_matrix(np.eye(2, dtype=np.float32)), "single"),
]


@pytest.mark.parametrize("value, name", CLASSES, ids=lambda v: type(v).__name__)
def test_class_of_each_value(value, name):
    assert class_name(value) == name


# (value, attributes that hold, attributes that fail)
SHAPES = [
    (np.array(5.0), ["scalar", "row", "column", "vector", "2d"], []),
    (np.zeros(3), ["row", "vector", "2d", "nonempty"], ["column", "scalar"]),
    (np.zeros((3, 1)), ["column", "vector"], ["row"]),
    (np.zeros((2, 3, 1, 1)), ["2d"], ["vector"]),
    (np.zeros((2, 1, 3)), ["nonempty"], ["2d", "vector"]),
    (np.zeros((0, 3)), ["2d"], ["nonempty"]),
    (None, ["2d"], ["nonempty", "scalar"]),
    ("abc", ["row"], ["column"]),
    ("", [], ["nonempty"]),
    ([1, 2, 3], ["row"], ["column"]),
    ({"a": 1, "b": 2}, ["scalar"], []),
    (1 + 0j, ["finite"], ["real"]),
    (np.zeros(0, np.complex128), ["finite", "nonnan"], ["real", "integer", "nonnegative"]),
    (scipy_sparse.csr_matrix((2, 3)), ["2d", "nonnegative", "integer"], ["nonsparse", "vector"]),
    (np.zeros(2, np.float16), ["nonempty"], ["finite", "integer", "nonnegative"]),
]


@pytest.mark.parametrize("value, good, bad", SHAPES, ids=lambda v: type(v).__name__)
def test_sizes_and_storage(value, good, bad):
    classes = [class_name(value)]
    for attribute in good:
        assert holds(value, attribute, classes), attribute
    for attribute in bad:
        assert not holds(value, attribute, classes), attribute


def test_python_scalars_are_double_and_count_as_numeric():
    assert outcome(3, classes=["numeric"]) is None
    assert outcome(3, classes=["int64"])[0] == "tarvex:myfilter:invalidType"
    assert outcome(2**53, classes=["double"], attributes=["even"]) is None
    assert outcome(2**64, classes=["double"]) is None  # a power of two is exact


def test_int_without_an_exact_double_is_refused():
    with pytest.raises(OverflowError, match="numpy integer"):
        argvet.vet(2**53 + 1, ["double"], [], "f", "x", 1)
    with pytest.raises(OverflowError, match="numpy integer"):
        argvet.vet(10**400, ["double"], [], "f", "x", 1)
    assert outcome(np.uint64(2**64 - 1), classes=["uint64"], attributes=["odd"]) is None


def test_views_and_layouts_give_the_values_of_the_view():
    base = np.array([[1.0, np.nan], [3.0, 4.0]])
    assert holds(base[:, 0], "finite")
    assert not holds(base[:, 1], "finite")
    assert holds(np.asfortranarray(base)[1], "positive")
    assert not holds(base.T[::-1], "finite")
    z = np.array([1 + 2j, 3 - 4j])
    assert holds(z, "finite") and not holds(z, "real")
    assert not holds(np.array([1 + 1j * np.inf]), "finite")
    assert holds(z[::-1].conj(), "nonnan")
    swapped = np.array([1.0, -2.0], dtype=">f8")
    assert not holds(swapped, "nonnegative") and holds(swapped, "integer")
    unaligned = np.frombuffer(b"\0" + np.array([1.5, 2.0]).tobytes(), dtype=np.float64, offset=1)
    assert not unaligned.flags.aligned
    assert not holds(unaligned, "integer") and holds(unaligned, "positive")


def test_position_as_each_kind_of_number():
    for position in (2, 2.0, np.int8(2), np.array([2.0]), True):
        message = outcome(-1.0, attributes=["positive"], position=position)[1]
        assert ("second input" in message) == (position is not True), position
    assert outcome(-1.0, position=[])[0] == "tarvex:argvet:badArgPosition"  # a list is a cell
    assert "expected H" in outcome(-1.0, attributes=["positive"], position=None)[1]
    assert outcome(-1.0, position="2")[0] == "tarvex:argvet:badArgPosition"
