"""Inputs the host cannot vet: each a clear, catchable error."""

import numpy as np
import pytest

import argvet

pytestmark = pytest.mark.filterwarnings("ignore::argvet.RemovalWarning")


class RaisingArray:
    def __array__(self, dtype=None):
        raise RuntimeError("no array today")


class BadArray:
    def __array__(self, dtype=None):
        return "not an array"


class GoodArray:
    def __array__(self, dtype=None):
        return np.array([1.0, -1.0])


class RaisingLen(list):
    def __len__(self):
        raise RuntimeError("no length")


def nested(depth):
    value = 1.0
    for _ in range(depth):
        value = [value]
    return value


cycle = []
cycle.append(cycle)


@pytest.mark.parametrize("A, error, text", [
    (object(), TypeError, "cannot vet a value of type object"),
    (b"bytes", TypeError, "type bytes"),
    (RaisingArray(), TypeError, r"RaisingArray.__array__\(\) failed"),
    (BadArray(), TypeError, r"BadArray.__array__\(\) failed"),
    (nested(40), ValueError, "nested more than 32 deep"),
    (cycle, ValueError, "nested more than 32 deep"),
    ([0.0] * (2**20 + 1), ValueError, "more than 1048576 entries"),
    (2**70 + 1, OverflowError, "pass a numpy integer"),
    ("\ud800", UnicodeEncodeError, "surrogate"),
])
def test_refused_with_a_clear_error(A, error, text):
    with pytest.raises(error, match=text):
        argvet.vet(A, ["double"], [], "f", "x", 1)


def test_the_cause_of_a_failed_array_conversion_is_kept():
    with pytest.raises(TypeError) as raised:
        argvet.vet(RaisingArray(), ["double"], [], "f", "x", 1)
    assert isinstance(raised.value.__cause__, RuntimeError)


def test_objects_with_array_and_list_subclasses_are_converted():
    with pytest.raises(argvet.VetValueError, match="nonnegative"):
        argvet.vet(GoodArray(), ["double"], ["nonnegative"], "f", "x", 1)
    argvet.vet(RaisingLen([1.0]), ["cell"], ["nonempty"], "f", "x", 1)  # read as a list: __len__ not called


def test_bad_inputs_in_the_other_slots_and_many_inputs():
    with pytest.raises(TypeError, match="type object"):
        argvet.vet(1.0, [object()], [], "f", "x", 1)
    with pytest.raises(argvet.VetTypeError) as raised:
        argvet.vet(*([1.0] * 40))
    assert raised.value.identifier == "tarvex:argvet:numInputs"
    with pytest.raises(TypeError):
        argvet.vet(A=1.0)


def test_a_list_changed_while_it_is_converted_is_read_as_it_was():
    box = []

    class Shrinks:
        def __array__(self, dtype=None):
            box.clear()
            return np.array([1.0])

    box.extend([Shrinks(), "text" * 50, np.ones(3)])
    argvet.vet(box, ["cell"], ["nonempty", "row"], "f", "x", 1)
    assert box == []
