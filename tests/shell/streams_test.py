#!/usr/bin/env python3
"""hxhost's streams as a pipeline and a terminal meet them: closed pipes,
full disks, unreadable input, endless lines, and the prompt on a
pseudo-terminal. Usage: streams_test.py HXHOST"""

import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

HXHOST = None
CALL = "argvet(1, {'double'}, {}, 'f', 'x', 1)\n"
NOTICE = "Warning: ARGVET will be removed in a future release. Use PARAMAUDIT instead."


def run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, close=(), data=None):
    """Runs hxhost with args; close names descriptors the child starts without."""
    def without():
        for fd in close:
            os.close(fd)
    if data is not None:
        stdin = None
    p = subprocess.run([HXHOST] + args, stdin=stdin, stdout=stdout, stderr=stderr, input=data,
                       preexec_fn=without if close else None, timeout=120)
    return p.returncode, p.stdout, p.stderr


class ClosedPipe(unittest.TestCase):
    def test_stops_at_the_first_record_that_cannot_be_written(self):
        for stderr_closed in (False, True):
            p = subprocess.Popen([HXHOST, "--json", "--file", "-"], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 preexec_fn=(lambda: os.close(2)) if stderr_closed else None)
            self.addCleanup(p.kill)
            p.stdin.write(CALL.encode())
            p.stdin.flush()
            self.assertTrue(select.select([p.stdout], [], [], 60)[0], "no record came")
            self.assertIn(b'"status":"returned"', p.stdout.readline())
            p.stdout.close()
            # The next record meets the closed pipe; hxhost must end then,
            # while its input stays open with more to come.
            p.stdin.write(CALL.encode())
            p.stdin.flush()
            self.assertEqual(p.wait(timeout=60), 2)
            err = p.stderr.read()
            self.assertEqual(err, b"" if stderr_closed else b"hxhost: cannot write the output\n")
            p.stdin.close()
            p.stderr.close()

    def test_head_of_a_long_file(self):
        with tempfile.NamedTemporaryFile("w", suffix=".calls") as calls:
            calls.write(CALL * 5000)
            calls.flush()
            p = subprocess.run(["bash", "-c", '"$0" --json --file "$1" | head -c1 >/dev/null; '
                                'echo "${PIPESTATUS[0]}"', HXHOST, calls.name],
                               capture_output=True, text=True, timeout=120)
            self.assertEqual(p.stdout, "2\n", p.stderr)


class UnwritableOutput(unittest.TestCase):
    def test_full_streams_exit_two(self):
        with open("/dev/full", "w") as full:
            self.assertEqual(run([CALL.strip()], stderr=full)[0], 2)
            self.assertEqual(run(["--quiet", "argvet()"], stderr=full)[0], 2)
            status, _, err = run(["--json", CALL.strip()], stdout=full)
            self.assertEqual((status, err), (2, b"hxhost: cannot write the output\n"))
            for args in (["--help"], ["--version"], ["--list", "attributes"]):
                status, _, err = run(args, stdout=full)
                self.assertEqual((status, err), (2, b"hxhost: cannot write the output\n"), args)


class UnreadableInput(unittest.TestCase):
    def test_standard_input_that_cannot_be_read(self):
        folder = os.open("/", os.O_RDONLY)
        try:
            for args in (["--file", "-"], ["--json"]):
                status, out, err = run(args, stdin=folder)
                self.assertEqual(status, 2, args)
                self.assertIn(b"hxhost: cannot read standard input: Is a directory\n", err)
        finally:
            os.close(folder)
        status, _, err = run(["--file", "-"], close=(0,))
        self.assertEqual(status, 2)
        self.assertIn(b"hxhost: cannot read standard input: Bad file descriptor\n", err)

    def test_call_files_that_cannot_be_opened_or_ended(self):
        status, _, err = run(["--file", "/nonexistent/calls"])
        self.assertEqual((status, err),
                         (2, b"hxhost: cannot open the call file /nonexistent/calls: No such file or directory\n"
                             b"0 calls: 0 returned, 0 raised an error, 0 not understood\n"))
        status, out, err = run(["--json", "--file", "/dev/zero"])
        self.assertEqual((status, out), (2, b""))
        self.assertEqual(err, b"hxhost: line 1 of the call file /dev/zero is longer than 67108864 bytes; "
                              b"the rest of the file is not run\n")

    def test_standard_input_that_is_no_terminal_is_a_call_file(self):
        data = ("\ufeff# calls\n" + CALL + "argvet()\r\n").encode()
        piped = run(["--json"], stdin=subprocess.PIPE, data=data)
        self.assertEqual(piped, run(["--json", "--file", "-"], stdin=subprocess.PIPE, data=data))
        self.assertEqual(piped[0], 1)
        self.assertEqual(piped[1].count(b"\n"), 2)


class Prompt(unittest.TestCase):
    """The prompt through a pseudo-terminal, with its history in a folder of
    the test's own."""

    def start(self, state, cwd=None):
        pid, fd = pty.fork()
        if pid == 0:
            if cwd is not None:
                os.chdir(cwd)
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "dumb", "XDG_STATE_HOME": state,
                   "HOME": state}
            for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
                if key in os.environ:
                    env[key] = os.environ[key]
            os.execve(HXHOST, [HXHOST], env)
        self.seen = b""
        # A session a failed test leaves must not outlive the test.
        self.addCleanup(self.stop, pid, fd)
        return pid, fd

    @staticmethod
    def stop(pid, fd):
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        try:
            os.close(fd)
        except OSError:
            pass

    def expect(self, fd, *texts, timeout=60):
        """Reads the terminal until one of texts has appeared since the last
        match; returns the one that appeared first."""
        deadline = time.monotonic() + timeout
        while True:
            found = [(self.seen.index(t.encode()), t) for t in texts if t.encode() in self.seen]
            if found:
                at, text = min(found)
                self.seen = self.seen[at + len(text):]
                return text
            left = deadline - time.monotonic()
            self.assertGreater(left, 0, "waited for %r; the terminal showed %r" % (texts, self.seen))
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(fd, 4096)
                except OSError:
                    chunk = b""
                self.assertTrue(chunk, "the terminal closed before %r; it showed %r" % (texts, self.seen))
                self.seen += chunk

    def keys(self, fd, typed):
        """Types at a prompt just shown, as a fast typist or a script would.
        The editor must have the terminal by then: keys that land while it
        is still in cooked mode are echoed twice, and a Ctrl-D there is
        taken by the kernel as end of file and lost."""
        self.assertFalse(termios.tcgetattr(fd)[3] & termios.ICANON,
                         "the prompt showed while the terminal was in cooked mode")
        os.write(fd, typed)

    def finish(self, pid, fd, timeout=120):
        """Drains until the child closes the terminal, then gives its status."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            self.assertGreater(left, 0, "the session did not end; the terminal showed %r" % self.seen)
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            self.seen += chunk
        return os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])

    def enter(self, fd, typed, shown):
        """Types at the prompt and waits for shown, then the next prompt."""
        self.keys(fd, typed)
        self.expect(fd, shown)
        self.expect(fd, ">> ")

    def call_and_leave(self, pid, fd):
        """Runs one whole call at the prompt, leaves, and gives the status."""
        self.enter(fd, CALL.encode(), NOTICE)
        self.keys(fd, b"exit\n")
        return self.finish(pid, fd)

    def test_calls_results_history_and_the_ways_out(self):
        with tempfile.TemporaryDirectory() as state:
            pid, fd = self.start(state)
            self.expect(fd, ">> ")
            self.enter(fd, CALL.encode(), NOTICE)
            self.enter(fd, b"argvet(foo)\n", "hxhost: column 8: `foo` is neither a variable nor a function hxhost knows")
            # At the prompt the notice shows on every call, as the host shows it.
            self.enter(fd, CALL.encode(), NOTICE)
            self.keys(fd, b"quit\n")
            self.assertEqual(self.finish(pid, fd), 2)
            with open(os.path.join(state, "hxhost", "history")) as f:
                history = f.read().replace("\\040", " ")
            self.assertIn(CALL.strip(), history)
            self.assertIn("argvet(foo)", history)
            self.assertEqual(os.stat(os.path.join(state, "hxhost", "history")).st_mode & 0o777, 0o600)

            for leave in (b"exit;\n", b"\x04"):
                pid, fd = self.start(state)
                self.expect(fd, ">> ")
                self.enter(fd, b"argvet()\n", "[tarvex:argvet:numInputs]")
                self.keys(fd, leave)
                self.assertEqual(self.finish(pid, fd), 1, leave)

    def test_ctrl_c_drops_the_line_being_typed(self):
        with tempfile.TemporaryDirectory() as state:
            pid, fd = self.start(state)
            self.expect(fd, ">> ")
            # Twice on an empty line, then on a half-typed call: each gives a
            # fresh prompt, and the dropped text is neither run nor kept in
            # the line editor.
            for typed in ("", "", "argvet(foo"):
                self.keys(fd, typed.encode())
                self.expect(fd, typed)
                self.keys(fd, b"\x03")
                self.expect(fd, ">> ")
            # Only the whole call ran, and it returned.
            self.assertEqual(self.call_and_leave(pid, fd), 0)

    def test_ctrl_c_drops_a_statement_waiting_for_its_continuation(self):
        with tempfile.TemporaryDirectory() as state:
            pid, fd = self.start(state)
            self.expect(fd, ">> ")
            self.keys(fd, b"argvet(1, ...\n")
            self.expect(fd, ".. ")
            self.keys(fd, b"{'dou")
            self.expect(fd, "{'dou")
            self.keys(fd, b"\x03")
            self.expect(fd, ">> ")
            # The dropped statement's lines do not begin the next one.
            self.assertEqual(self.call_and_leave(pid, fd), 0)

    def test_a_block_typed_over_lines_waits_for_its_end(self):
        with tempfile.TemporaryDirectory() as state:
            pid, fd = self.start(state)
            self.expect(fd, ">> ")
            for line in (b"for k = 1:3\n", b"  if k == 2\n", b"    disp(k * 10)\n", b"  end\n"):
                self.keys(fd, line)
                self.expect(fd, ".. ")
            self.keys(fd, b"end\n")
            self.expect(fd, "20")
            self.expect(fd, ">> ")
            # So does a bracket open across lines, for its rows.
            self.keys(fd, b"A = [1 2\n")
            self.expect(fd, ".. ")
            self.keys(fd, b"     3 4]\n")
            self.expect(fd, "3     4")
            self.expect(fd, ">> ")
            self.assertEqual(self.call_and_leave(pid, fd), 0)

    def test_ctrl_c_stops_a_running_loop_and_keeps_the_workspace(self):
        with tempfile.TemporaryDirectory() as state:
            pid, fd = self.start(state)
            self.expect(fd, ">> ")
            self.keys(fd, b"n = 0; while true, n = n + 1; end\n")
            # Running: no prompt comes until the loop is stopped.
            time.sleep(0.3)
            self.assertNotIn(b">> ", self.seen)
            # The loop has the terminal in cooked mode: the line discipline
            # turns Ctrl-C into SIGINT.
            os.write(fd, b"\x03")
            self.expect(fd, "hxhost: interrupted")
            self.expect(fd, ">> ")
            self.enter(fd, b"disp(n > 0)\n", "1")
            self.assertEqual(self.call_and_leave(pid, fd), 0)

    def test_tab_completes_names_fields_and_files(self):
        with tempfile.TemporaryDirectory() as state:
            with open(os.path.join(state, "hollow_data.txt"), "w") as f:
                f.write("1\n")
            with open(os.path.join(state, "hollow_scale.m"), "w") as f:
                f.write("function y = hollow_scale(x)\n% Scales x by ten.\ny = 10 * x;\nend\n")
            pid, fd = self.start(state, cwd=state)
            self.expect(fd, ">> ")
            self.enter(fd, b"zebra_count = 7;\n", "")
            self.enter(fd, b"settings.alpha_level = 3;\n", "")
            # A variable, a field after "s.", a function file, a builtin and
            # a file inside quotes: each typed in part, then Tab.
            self.enter(fd, b"zebra_c\t\n", "zebra_count = 7")
            self.enter(fd, b"settings.alp\t\n", "ans = 3")
            self.enter(fd, b"hollow_sc\t(2)\n", "ans = 20")
            self.enter(fd, b"linspa\t(1, 2, 2)\n", "1     2")
            # Tab redraws the line, prompt and all: what the test waits for
            # must come only from running it.
            self.enter(fd, b"disp(['<' 'hollow_d\t' '>'])\n", "<hollow_data.txt>")
            # The prompt's own commands.
            self.enter(fd, b"whos zebra_count\n", "zebra_count      1x1                 8  double")
            self.enter(fd, b"help hollow_scale\n", " Scales x by ten.")
            self.enter(fd, b"which hollow_scale\n", os.path.join(os.path.realpath(state), "hollow_scale.m"))
            self.enter(fd, b"which zebra_count\n", "zebra_count is a variable.")
            self.enter(fd, b"clc\n", "\x1b[H\x1b[2J")
            self.enter(fd, b"clear zebra_count\n", "")
            self.enter(fd, b"disp(exist('zebra_count'))\n", "0")
            self.assertEqual(self.call_and_leave(pid, fd), 0)

    def test_a_killed_session_keeps_its_history(self):
        with tempfile.TemporaryDirectory() as state:
            os.makedirs(os.path.join(state, "hxhost"))
            path = os.path.join(state, "hxhost", "history")
            # A full history from earlier sessions: the oldest line gives way.
            with open(path, "w") as f:
                f.write("_HiStOrY_V2_\n" + "".join("old\\040%d\n" % n for n in range(1000)))
            pid, fd = self.start(state)
            self.expect(fd, ">> ")
            self.enter(fd, CALL.encode(), NOTICE)
            self.enter(fd, b"argvet()\n", "[tarvex:argvet:numInputs]")
            os.kill(pid, signal.SIGKILL)
            self.finish(pid, fd)
            with open(path) as f:
                lines = f.read().replace("\\040", " ").splitlines()
            self.assertEqual(lines[1:3], ["old 2", "old 3"])
            self.assertEqual(lines[-2:], [CALL.strip(), "argvet()"])
            self.assertEqual(len(lines), 1 + 1000)


if __name__ == "__main__":
    HXHOST = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
