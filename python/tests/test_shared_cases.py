"""The shell's case tables, called from Python: each row is a call from
tests/shell/cases/*.calls and the same call in Python; both hosts must give
the same error identifier and message and the same warnings, the removal
notice apart (hxhost --json runs the host side in the test)."""

import glob
import json
import os
import subprocess
import warnings

import numpy as np
import pytest
import scipy.sparse as sp

import argvet

HXHOST = os.environ.get("ARGVET_HXHOST")
SOURCE = os.environ.get("ARGVET_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))

M = "myfilter"
ROWS = [
    ("argvet([1 -2; 3 4], {'double'}, {'real', 'nonnegative'}, 'myfilter', 'H', 2)",
     (np.array([[1.0, -2], [3, 4]]), ["double"], ["real", "nonnegative"], M, "H", 2)),
    ("argvet([1 -2; 3 4], {'double'}, {'real', 'nonnegative'}, 'myfilter', 'H', [])",
     (np.array([[1.0, -2], [3, 4]]), ["double"], ["real", "nonnegative"], M, "H", None)),
    ("argvet(zeros(2), {'double'}, {'vector'}, 'myfilter', 'H', 25)", (np.zeros((2, 2)), ["double"], ["vector"], M, "H", 25)),
    ("argvet(zeros(2, 1), {'double'}, {'row'}, 'myfilter', 'H', 1)", (np.zeros((2, 1)), ["double"], ["row"], M, "H", 1)),
    ("argvet(zeros(1, 2), {'double'}, {'column'}, 'myfilter', 'H', 1)", (np.zeros(2), ["double"], ["column"], M, "H", 1)),
    ("argvet(zeros(1, 2, 2), {'double'}, {'twod'}, 'myfilter', 'H', 1)", (np.zeros((1, 2, 2)), ["double"], ["twod"], M, "H", 1)),
    ("argvet(sparse([1 0]), {'double'}, {'nonsparse'}, 'myfilter', 'H', 1)",
     (sp.csc_matrix(np.array([[1.0, 0]])), ["double"], ["nonsparse"], M, "H", 1)),
    ("argvet([], {'double'}, {'nonempty', 'scalar'}, 'myfilter', 'H', 1)", (None, ["double"], ["nonempty", "scalar"], M, "H", 1)),
    ("argvet(complex(1, 0), {'double'}, {'real'}, 'myfilter', 'H', 1)", (1 + 0j, ["double"], ["real"], M, "H", 1)),
    ("argvet([1 2.5], {'double'}, {'integer'}, 'myfilter', 'H', 1)", (np.array([1, 2.5]), ["double"], ["integer"], M, "H", 1)),
    ("argvet(single(-1), {'single'}, {'nonnegative'}, 'myfilter', 'H', 1)", (np.float32(-1), ["single"], ["nonnegative"], M, "H", 1)),
    ("argvet(-0, {'double'}, {'positive'}, 'myfilter', 'H', 1)", (-0.0, ["double"], ["positive"], M, "H", 1)),
    ("argvet([1 NaN], {'double'}, {'nonnan'}, 'myfilter', 'H', 1)", (np.array([1, np.nan]), ["double"], ["nonnan"], M, "H", 1)),
    ("argvet([1 -Inf], {'double'}, {'finite'}, 'myfilter', 'H', 1)", (np.array([1, -np.inf]), ["double"], ["finite"], M, "H", 1)),
    ("argvet(int8([0 0]), {'int8'}, {'nonzero'}, 'myfilter', 'H', 1)", (np.zeros(2, np.int8), ["int8"], ["nonzero"], M, "H", 1)),
    ("argvet(int8([0 1]), {'int8'}, {'nonzero'}, 'myfilter', 'H', 1)", (np.array([0, 1], np.int8), ["int8"], ["nonzero"], M, "H", 1)),
    ("argvet([], {'double'}, {'nonzero'}, 'myfilter', 'H', 1)", (None, ["double"], ["nonzero"], M, "H", 1)),
    ("argvet(3, {'double'}, {'even'}, 'myfilter', 'H', 1)", (3, ["double"], ["even"], M, "H", 1)),
    ("argvet(uint8(2), {'uint8'}, {'odd'}, 'myfilter', 'H', 1)", (np.uint8(2), ["uint8"], ["odd"], M, "H", 1)),
    ("argvet(uint64(18446744073709551615), {'uint64'}, {'integer', 'positive', 'odd'}, 'myfilter', 'H', 1)",
     (np.uint64(2**64 - 1), ["uint64"], ["integer", "positive", "odd"], M, "H", 1)),
    ("argvet(int64(-9223372036854775808), {'int64'}, {'odd'}, 'myfilter', 'H', 1)",
     (np.int64(-2**63), ["int64"], ["odd"], M, "H", 1)),
    ("argvet(sparse([-1 0]), {'double'}, {'nonnegative', 'integer'}, 'myfilter', 'H', 1)",
     (sp.csr_matrix(np.array([[-1.0, 0]])), ["double"], ["nonnegative", "integer"], M, "H", 1)),
    ("argvet(1, {'double'}, {'Real', 'real '}, 'myfilter', 'H', 1)", (1, ["double"], ["Real", "real "], M, "H", 1)),
    ("argvet(-1, {'double'}, {'nonneg', 'nonnegative'}, 'myfilter', 'H', 1)", (-1, ["double"], ["nonneg", "nonnegative"], M, "H", 1)),
    ("argvet(-1, {'double'}, {'nonnegative'}, 'myFilter', 'H', 0)", (-1, ["double"], ["nonnegative"], "myFilter", "H", 0)),
    ("argvet('abc', {'double', 'single'}, {}, 'myfilter', 'H', 2)", ("abc", ["double", "single"], [], M, "H", 2)),
    ("argvet(int64(1), {'numeric', 'logical'}, {}, 'myfilter', 'H', 1)", (np.int64(1), ["numeric", "logical"], [], M, "H", 1)),
    ("argvet(true, {'numeric'}, {}, 'myfilter', 'H', 1)", (True, ["numeric"], [], M, "H", 1)),
    ("argvet(1, {'Double'}, {}, 'myfilter', 'H', 1)", (1, ["Double"], [], M, "H", 1)),
    ("argvet(1, {}, {}, 'myfilter', 'H', 1)", (1, [], [], M, "H", 1)),
    ("argvet({}, {'double'}, {}, 'myfilter', 'H', 1)", ([], ["double"], [], M, "H", 1)),
    ("argvet(struct(), {'cell'}, {}, 'myfilter', 'H', 1)", ({}, ["cell"], [], M, "H", 1)),
    ("argvet(1, {'double', 5}, {}, 'myfilter', 'H', 1)", (1, ["double", 5], [], M, "H", 1)),
    ("argvet('abc', {'double'}, {}, 'myFilter', 'H', 21.7)", ("abc", ["double"], [], "myFilter", "H", 21.7)),
    ("argvet('abc', {'double'}, {}, 'myfilter', 'H', -0.5)", ("abc", ["double"], [], M, "H", -0.5)),
    ("argvet('abc', {'double'}, {}, 'my%sfilter', '100%', 1)", ("abc", ["double"], [], "my%sfilter", "100%", 1)),
    ("argvet('abc', {'double'}, {}, 'fé', \"say \"\"hi\"\"\", 1)", ("abc", ["double"], [], "fé", 'say "hi"', 1)),
    ("argvet(sparse(logical([1 0])), {'double'}, {}, 'myfilter', 'H', int8(2))",
     (sp.csc_matrix(np.array([[True, False]])), ["double"], [], M, "H", np.int8(2))),
    ("argvet()", ()),
    ("argvet(1, {}, {}, 'f', 'x')", (1, [], [], "f", "x")),
    ("argvet(1, {}, {}, 'f', 'x', 1, 7)", (1, [], [], "f", "x", 1, 7)),
    ("argvet(1, 'double', {}, 'f', 'x', 1)", (1, "double", [], "f", "x", 1)),
    ("argvet(1, {}, 'real', 'f', 'x', 1)", (1, [], "real", "f", "x", 1)),
    ("argvet(1, {}, {}, {'f'}, 'x', 1)", (1, [], [], ["f"], "x", 1)),
    ("argvet(1, {}, {}, 'f', 2, 1)", (1, [], [], "f", 2, 1)),
    ("argvet(1, {}, {}, 'f', 'x', [1 2])", (1, [], [], "f", "x", np.array([1.0, 2]))),
    ("argvet(1, {}, {}, 'f', 'x', '1')", (1, [], [], "f", "x", "1")),
    ("argvet(1, {}, {}, 'f', 'x', true)", (1, [], [], "f", "x", True)),
    ("argvet(1, {'double'}, {}, 'f', 'x', uint64(18446744073709551615))", (1, ["double"], [], "f", "x", np.uint64(2**64 - 1))),
    ("argvet(1, {'double'}, {}, 'f', 'x', complex(2, 0))", (1, ["double"], [], "f", "x", 2 + 0j)),
    ("argvet(1, {'double'}, {}, 'f', 'x', -Inf)", (1, ["double"], [], "f", "x", -np.inf)),
    ("argvet(1, {'double'}, {}, 'f', 'x', NaN)", (1, ["double"], [], "f", "x", np.nan)),
]


def python_record(args):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        error = None
        try:
            argvet.vet(*args)
        except argvet.VetError as e:
            error = {"identifier": e.identifier, "message": e.message}
    seen = [{"identifier": w.message.identifier, "message": str(w.message)} for w in caught
            if isinstance(w.message, argvet.VetWarning) and not isinstance(w.message, argvet.RemovalWarning)]
    return error, seen


@pytest.fixture(scope="module")
def host_records(tmp_path_factory):
    if not HXHOST:
        pytest.skip("ARGVET_HXHOST (set by ctest) names the shell to compare with")
    calls = tmp_path_factory.mktemp("cases") / "shared.calls"
    calls.write_text("".join(text + "\n" for text, _ in ROWS), encoding="utf-8")
    run = subprocess.run([HXHOST, "--json", "--file", str(calls)], capture_output=True, text=True, timeout=60)
    records = [json.loads(line) for line in run.stdout.splitlines() if line.startswith("{")]
    assert len(records) == len(ROWS), (run.returncode, run.stderr)
    return records


def test_every_row_is_a_call_of_the_shells_case_tables():
    texts = set()
    for path in glob.glob(os.path.join(SOURCE, "tests", "shell", "cases", "*.calls")):
        with open(path, encoding="utf-8", errors="replace") as f:
            texts.update(line.strip() for line in f)
    missing = [text for text, _ in ROWS if text not in texts]
    assert not missing


@pytest.mark.parametrize("index", range(len(ROWS)), ids=[text[7:50] for text, _ in ROWS])
def test_same_error_and_warnings_as_hxhost(host_records, index):
    record = host_records[index]
    error, seen = python_record(ROWS[index][1])
    assert error == record.get("error")
    host_warnings = [w for w in record.get("warnings", []) if w["identifier"] != "tarvex:removing:function"]
    assert seen == host_warnings
