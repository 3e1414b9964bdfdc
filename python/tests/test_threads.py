"""Calls from many threads, with the GIL released during scans."""

import sys
import threading
import time

import numpy as np
import pytest

import argvet
from argvet import _host

pytestmark = pytest.mark.filterwarnings("ignore::argvet.RemovalWarning", "ignore::argvet.VetWarning")


@pytest.fixture
def threshold():
    def set_to(nbytes):
        _host._set_gil_threshold(nbytes)

    old = _host._set_gil_threshold(0)
    _host._set_gil_threshold(old)
    yield set_to
    _host._set_gil_threshold(old)


def other_thread_runs_during_calls(arrays):
    """Whether another thread runs while this one makes calls, with switching slowed so far that it can only run
    when a call gives up the GIL."""
    ready, stop, count = threading.Event(), threading.Event(), [0]

    def other():
        ready.set()
        while not stop.is_set():
            count[0] += 1
            stop.wait(0.0001)

    old = sys.getswitchinterval()
    t = threading.Thread(target=other)
    t.start()
    ready.wait()
    sys.setswitchinterval(1000.0)
    try:
        # The other thread may already wait with the old interval: let it
        # run once, so that it waits again with the new one.
        time.sleep(0.01)
        seen = count[0]
        for x in arrays:
            argvet.vet(x, ["double"], ["finite", "nonnegative"], "f", "x", 1)
        ran = count[0] != seen
    finally:
        sys.setswitchinterval(old)
        stop.set()
        t.join()
    return ran


def test_gil_is_released_only_for_scans_above_the_threshold(threshold):
    # Each scan (8 MB) leaves the other thread time enough to wake up.
    arrays = [np.ones(1 << 20)] * 50
    threshold(1 << 40)
    assert not other_thread_runs_during_calls(arrays)
    threshold(0)
    assert other_thread_runs_during_calls(arrays)


def test_many_threads_with_released_gil_get_their_own_results(threshold):
    threshold(0)
    good = np.arange(1.0, 2001.0)
    bad = good.copy()
    bad[-1] = np.nan
    view = (good + 1j)[::3]
    failures = []

    def work(k):
        try:
            for i in range(300):
                argvet.vet(good, ["double"], ["finite", "nosuch", "positive"], "f", "x", 1)
                for A, attributes, identifier in ((bad, ["positive", "nosuch", "finite"], "tarvex:f:expectedFinite"),
                                                  (view, ["finite", "real"], "tarvex:f:expectedReal")):
                    try:
                        argvet.vet(A, ["double"], attributes, "f", "x", k + 1)
                    except argvet.VetError as e:
                        assert e.identifier == identifier
                    else:
                        raise AssertionError("no error")
        except BaseException as e:  # noqa: B902 (reported below)
            failures.append(e)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not failures
