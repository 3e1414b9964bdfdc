"""Helpers shared by the argvet Python tests."""

import os
import warnings

import pytest

import argvet

UNDER_ASAN = os.environ.get("ARGVET_UNDER_ASAN") == "1"


def outcome(A, classes=("double",), attributes=(), function="myfilter", variable="H", position=1):
    """None when vet returns, else the error's (identifier, message); the removal notice is ignored."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", argvet.RemovalWarning)
        try:
            argvet.vet(A, list(classes), list(attributes), function, variable, position)
        except argvet.VetError as e:
            return e.identifier, e.message
    return None


def class_name(A):
    """The class argvet sees for A, read from the class error's message."""
    result = outcome(A, classes=["no such class"])
    assert result is not None and result[0].endswith(":invalidType")
    return result[1].rsplit("Instead its type was ", 1)[1].rstrip(".")


def holds(A, attribute, classes=("double", "single", "numeric", "logical", "char", "cell", "struct")):
    result = outcome(A, classes=classes, attributes=[attribute])
    assert result is None or ":expected" in result[0], result
    return result is None


@pytest.fixture
def standin_paths():
    lib, plugin = os.environ.get("ARGVET_STANDIN_LIB"), os.environ.get("ARGVET_STANDIN_PLUGIN")
    if not lib or not plugin:
        pytest.skip("ARGVET_STANDIN_LIB and ARGVET_STANDIN_PLUGIN are set by ctest")
    return lib, plugin
