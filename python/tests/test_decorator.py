"""The vetted decorator: names, positions, signature, and where it points."""

import inspect
import sys
import warnings

import numpy as np
import pytest

import argvet


@argvet.vetted(x=(["double", "single"], ["vector", "finite"]), n=(["numeric"], ["scalar", "integer", "positive"]),
               scale=("double", "positive"))
def smooth(x, n=3, *, scale=1.0):
    """Smooths x."""
    return n * scale


pytestmark = pytest.mark.filterwarnings("ignore::argvet.RemovalWarning")


def test_keeps_name_docstring_and_signature():
    assert smooth.__name__ == "smooth" and smooth.__doc__ == "Smooths x."
    assert str(inspect.signature(smooth)) == "(x, n=3, *, scale=1.0)"
    assert smooth(np.ones(3), 2, scale=2.0) == 4.0
    assert smooth(np.ones(3, np.float32)) == 3


@pytest.mark.parametrize("args, kwargs, identifier, message", [
    ((np.ones((2, 2)),), {}, "tarvex:smooth:expectedVector", "Function SMOOTH expected its first input, x, to be a vector."),
    ((np.ones(3), 2.5), {}, "tarvex:smooth:expectedInteger", "Function SMOOTH expected its second input, n, to be integer-valued."),
    ((np.ones(3),), {"n": -1}, "tarvex:smooth:expectedPositive", "Function SMOOTH expected its second input, n, to be positive."),
    ((np.ones(3),), {"scale": -1.0}, "tarvex:smooth:expectedPositive", "Function SMOOTH expected scale to be positive."),
])
def test_names_and_positions_in_errors(args, kwargs, identifier, message):
    with pytest.raises(argvet.VetValueError) as raised:
        smooth(*args, **kwargs)
    assert (raised.value.identifier, str(raised.value)) == (identifier, message)


def test_class_error_is_a_type_error_and_defaults_are_not_vetted():
    with pytest.raises(TypeError, match="Instead its type was int64"):
        smooth(np.ones(3, np.int64))

    @argvet.vetted(n=(["double"], ["positive"]))
    def f(n=-1.0):
        return n

    assert f() == -1.0


def test_warnings_point_at_the_caller_of_the_decorated_function():
    @argvet.vetted(x=(["double"], ["nosuch"]))
    def g(x):
        return x

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        g(1.0); line = sys._getframe().f_lineno  # noqa: E702
    assert {(w.filename, w.lineno) for w in caught} == {(__file__, line)}


@pytest.mark.parametrize("rules, error", [
    ({"y": (["double"], [])}, "has no parameter 'y'"),
    ({"x": ["double"]}, "must be a pair"),
    ({"args": (["double"], [])}, "cannot vet"),
    ({"x": (3, [])}, "classes of 'x'"),
])
def test_bad_rules_are_refused_when_decorating(rules, error):
    with pytest.raises(TypeError, match=error):
        argvet.vetted(**rules)(lambda x, *args: x)
