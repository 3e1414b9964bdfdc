"""Warnings through Python's warnings module: categories, identifiers,
filters (and the host's cached answer for the removal notice staying right
as they change), error promotion and where warnings point."""

import subprocess
import sys
import warnings

import numpy as np
import pytest

import argvet

NOTICE = "ARGVET will be removed in a future release. Use PARAMAUDIT instead."


def call(attributes=("finite",), A=1.0):
    argvet.vet(A, ["double"], list(attributes), "f", "x", 1)


def notices_after(setup):
    with warnings.catch_warnings(record=True) as caught:
        warnings.resetwarnings()
        setup()
        call()
    return [w for w in caught if isinstance(w.message, argvet.RemovalWarning)]


def test_categories_identifiers_and_texts():
    with pytest.warns(argvet.RemovalWarning, match="will be removed") as notice:
        call()
    assert issubclass(argvet.RemovalWarning, DeprecationWarning)
    assert notice[0].message.identifier == "tarvex:removing:function" and str(notice[0].message) == NOTICE
    with pytest.warns(argvet.VetWarning) as caught:
        call(["nosuch"])
    unknown = [w.message for w in caught if not isinstance(w.message, argvet.RemovalWarning)]
    assert [(m.identifier, str(m)) for m in unknown] == [("tarvex:argvet:attributeNotFound", "Failed to find attribute in list.")]
    assert isinstance(unknown[0], UserWarning) and not isinstance(unknown[0], DeprecationWarning)


@pytest.mark.parametrize("setup, shown", [
    (lambda: warnings.simplefilter("ignore"), False),
    (lambda: warnings.simplefilter("ignore", argvet.RemovalWarning), False),
    (lambda: warnings.simplefilter("ignore", DeprecationWarning), False),
    (lambda: warnings.simplefilter("ignore", argvet.VetWarning), False),
    (lambda: warnings.filterwarnings("ignore", message="ARGVET will"), False),
    (lambda: warnings.filterwarnings("ignore", message="something else"), True),
    (lambda: warnings.filterwarnings("ignore", module="elsewhere"), True),
    (lambda: warnings.filterwarnings("ignore", module=__name__), False),
    (lambda: warnings.filterwarnings("ignore", lineno=1), True),
    (lambda: warnings.simplefilter("ignore", RuntimeWarning), True),
    (lambda: (warnings.simplefilter("ignore"), warnings.simplefilter("always", argvet.RemovalWarning)), True),
    (lambda: (warnings.simplefilter("always"), warnings.simplefilter("ignore", argvet.RemovalWarning)), False),
    (lambda: warnings.filters.insert(0, ("ignore", None, Warning, None, 0)), False),
    (lambda: warnings.filters.clear(), True),
])
def test_filters_decide_each_time(setup, shown):
    for _ in range(3):  # the cached answer is still right on later calls
        assert bool(notices_after(setup)) == shown


def test_cached_answer_follows_every_change_of_filters():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        for ignored in (True, False, True, False):
            with warnings.catch_warnings():
                if ignored:
                    warnings.simplefilter("ignore", argvet.RemovalWarning)
                call()
            call()
        warnings.filters[0] = ("ignore", None, Warning, None, 0)  # same length, a new entry
        call()
    assert len([w for w in caught if isinstance(w.message, argvet.RemovalWarning)]) == 6


def test_default_filter_shows_the_notice_once_per_call_site():
    script = ("import argvet\n"
              "for _ in range(3):\n"
              "    argvet.vet(1.0, ['double'], [], 'f', 'x', 1)\n"
              "argvet.vet(1.0, ['double'], [], 'f', 'x', 1)\n")
    run = subprocess.run([sys.executable, "-W", "default", "-c", script], capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stderr.count("RemovalWarning") == 2
    assert '<string>:3: RemovalWarning' in run.stderr and '<string>:4: RemovalWarning' in run.stderr


@pytest.mark.parametrize("option, status", [("ignore::DeprecationWarning", 0), ("error::DeprecationWarning", 1),
                                            ("error", 1), ("ignore", 0)])
def test_command_line_filters(option, status):
    script = "import argvet\nargvet.vet(1.0, ['double'], [], 'f', 'x', 1)\n"
    run = subprocess.run([sys.executable, "-W", option, "-c", script], capture_output=True, text=True, timeout=60)
    assert run.returncode == status, run.stderr
    assert ("RemovalWarning" in run.stderr) == (status == 1)


def test_a_filter_that_errors_abandons_the_call_with_the_warning_itself():
    with warnings.catch_warnings():
        warnings.simplefilter("error", argvet.RemovalWarning)
        with pytest.raises(argvet.RemovalWarning) as raised:
            call(A=np.nan)  # the notice comes first: no finite error
        assert raised.value.identifier == "tarvex:removing:function"
    with warnings.catch_warnings():
        warnings.simplefilter("error", argvet.VetWarning)
        warnings.simplefilter("ignore", argvet.RemovalWarning)
        with pytest.raises(argvet.VetWarning, match="Failed to find attribute") as raised:
            call(["nosuch", "finite"], A=np.nan)
        assert raised.value.identifier == "tarvex:argvet:attributeNotFound"


def test_a_failing_showwarning_propagates():
    def broken(*args, **kwargs):
        raise KeyError("from showwarning")

    with warnings.catch_warnings():
        warnings.simplefilter("always")
        warnings.showwarning = broken
        with pytest.raises(KeyError, match="from showwarning"):
            call()


def test_warnings_and_errors_point_at_the_callers_line():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        argvet.vet(1.0, ["double"], ["nosuch"], "f", "x", 1); line = sys._getframe().f_lineno  # noqa: E702
    assert {(w.filename, w.lineno) for w in caught} == {(__file__, line)}
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with pytest.raises(argvet.VetError) as raised:
            argvet.vet(np.nan, ["double"], ["finite"], "f", "x", 1)
    tb = raised.value.__traceback__
    while tb.tb_next is not None:
        tb = tb.tb_next
    assert tb.tb_frame.f_code.co_name == "test_warnings_and_errors_point_at_the_callers_line"
