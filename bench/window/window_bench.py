#!/usr/bin/python3
"""Measures the Sparvel window as an operator meets it: the real program on this
display (Xvfb, software OpenGL) against a simulated board process, driven through
its accessibility tree. Each measurement starts the program afresh on a new
program folder seeded with the example machine, as scripts/run seeds one.

  rest      CPU of the program connected and untouched for 10 s
  F9        compile in the window of the 1M-line file against `ngc-trace
            --toolpath` on the same file, taken in turns (fastest of 5 each)
  stream    CPU over 10 s while the board executes a program of 100k short moves
  open      open + compile of the 1M- and 10M-line files from the recent-files
            menu, and the 10M file opened again over itself; peak memory (VmHWM)
            once the window's memory has settled after the compile (the new
            picture is drawn after the window says the compile succeeded)

CPU is the process's utime+stime from /proc over the wall time, as % of one
core; the X server's share is shown beside it (with software rendering the
window's pixels are copied into it). The program runs with its accessibility
bridge on, as on a desktop with assistive technologies; while CPU is measured
the driver neither asks the window anything nor listens to it.

Run through bench/window/run, which provides the display and the session bus
and keeps everything off the cores it leaves free.
Usage: window_bench.py BUILD_DIR INPUTS_DIR EXAMPLES_DIR [MEASUREMENT...]
MEASUREMENT is rest (rest, F9 and the 1M open), stream or 10m; all three when
none is named.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BUILD, INPUTS, EXAMPLES = sys.argv[1:4]
MEASUREMENTS = ("rest", "stream", "10m")
WANTED = sys.argv[4:] or list(MEASUREMENTS)
if any(m not in MEASUREMENTS for m in WANTED):
    sys.exit("window bench: measurements are %s" % ", ".join(MEASUREMENTS))
BIN = os.path.join(BUILD, "bin")
TICKS = os.sysconf("SC_CLK_TCK")
REST_SECONDS = 10
STREAM_SECONDS = 10
# Compiles are timed several times and the fastest kept: on a shared machine
# the slower runs measure the neighbours.
COMPILE_RUNS = 5

# The accessibility bus the driver reads the window through; pyatspi connects
# to it when first imported.
atspi_bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(0.5)
import pyatspi  # noqa: E402
from gi.repository import Atspi, GLib  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from window_tree import find_widget, poll, press, texts  # noqa: E402

# Opening a big program holds the window's thread; the driver does not wait
# for the answer to the menu action but for the message the window shows.
Atspi.set_timeout(2000, 10000)


class BenchError(Exception):
    pass


# --- the machine's processes ------------------------------------------------------

def read_stat(path):
    """A /proc stat file's name and its fields after the name (which may hold
    spaces: the fields follow its closing ')')."""
    with open(path) as f:
        stat = f.read()
    return stat[stat.index("(") + 1:stat.rindex(")")], stat.rsplit(")", 1)[1].split()


def cpu_seconds(path):
    fields = read_stat(path)[1]
    return (int(fields[11]) + int(fields[12])) / TICKS


def thread_cpu(pid):
    """CPU seconds of the program's threads by name, numbered pools (the
    software renderer's llvmpipe-0, -1, ...) as one; the window's own thread
    is "main"."""
    seconds = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        path = "/proc/%d/task/%s/stat" % (pid, tid)
        try:
            name = "main" if int(tid) == pid else re.sub(r"-\d+$", "", read_stat(path)[0])
            seconds[name] = seconds.get(name, 0.0) + cpu_seconds(path)
        except OSError:
            continue  # the thread ended meanwhile
    return seconds


def peak_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        m = re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.M)
    return int(m.group(1)) / 1024


def settled_peak_mb(pid, quiet=1.0, limit=60):
    """The peak once the window's memory has held still for `quiet` seconds:
    the window draws the new picture (and the software renderer takes its
    memory for it) after it says the compile succeeded."""
    def rss():
        with open("/proc/%d/status" % pid) as f:
            return int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M).group(1))
    last, still, end = rss(), time.monotonic(), time.monotonic() + limit
    while time.monotonic() < end and time.monotonic() - still < quiet:
        time.sleep(0.1)
        now = rss()
        if now != last:
            last, still = now, time.monotonic()
    return peak_mb(pid)


def x_server_pid():
    """The Xvfb that with-xvfb.sh started beside this driver."""
    parent = os.getppid()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            name, fields = read_stat("/proc/%s/stat" % entry)
        except OSError:
            continue
        if name == "Xvfb" and int(fields[1]) == parent:
            return int(entry)
    return None


XSERVER = x_server_pid()


def cpu_share(pid, seconds):
    """% of one core used over `seconds` by the program, by the X server, and
    by the program's busiest threads (text)."""
    xserver = "/proc/%d/stat" % XSERVER if XSERVER else None
    program_before = cpu_seconds("/proc/%d/stat" % pid)
    x_before = cpu_seconds(xserver) if xserver else 0.0
    threads_before = thread_cpu(pid)
    start = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - start
    program = 100.0 * (cpu_seconds("/proc/%d/stat" % pid) - program_before) / wall
    x = 100.0 * (cpu_seconds(xserver) - x_before) / wall if xserver else float("nan")
    threads = {name: 100.0 * (t - threads_before.get(name, 0.0)) / wall
               for name, t in thread_cpu(pid).items()}
    busiest = sorted(threads.items(), key=lambda kv: -kv[1])[:4]
    return program, "X server %.1f %%; threads: %s" % (
        x, ", ".join("%s %.1f" % (name, share) for name, share in busiest if share >= 0.1))


class Session:
    """A simulated board and the program on a new program folder."""

    def __init__(self, recent=()):
        """`recent`: the recent-files menu's entries, newest first (names in
        the program folder, or whole paths)."""
        self.work = tempfile.mkdtemp(prefix="sparvel-winbench-")
        self.home = os.path.join(self.work, "home")
        boards = os.path.join(self.work, "boards")
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(self.home)
        os.makedirs(boards)
        os.makedirs(runtime, mode=0o700)
        for name in ("Sparvel.ini", "Machines.ini", "demo.nc"):
            shutil.copy(os.path.join(EXAMPLES, name), self.home)
        with open(os.path.join(self.home, "Sparvel.ini"), "a") as ini:
            ini.write("Language=1\nCheckForUpdates=0\n")
            ini.write("[MRU]\n")
            for i, name in enumerate(recent, 1):
                ini.write("%d=%s\n" % (i, os.path.join(self.home, name)))
        self.sim_in = os.path.join(self.work, "sim.in")
        self.sim_out = os.path.join(self.work, "sim.out")
        os.mkfifo(self.sim_in)
        # Held open for reading and writing: the board never sees its input end.
        self.sim_fd = os.open(self.sim_in, os.O_RDWR)
        env = dict(os.environ, SPARVEL_BOARD_DIR=boards, XDG_RUNTIME_DIR=runtime,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.sim = subprocess.Popen(
            [os.path.join(BIN, "sparvel-board-sim"), "--dir", boards, "--serial", "SIM0001"],
            stdin=self.sim_fd, stdout=open(self.sim_out, "w"), stderr=subprocess.STDOUT, env=env)
        wait_for("the simulated board", lambda: os.path.exists(os.path.join(boards, "SIM0001.sock")), 10)
        self.program_out = os.path.join(self.work, "sparvel.out")
        self.program = subprocess.Popen(
            [os.path.join(BIN, "Sparvel"), "--home", self.home],
            stdout=open(self.program_out, "w"), stderr=subprocess.STDOUT, env=env)
        self.pid = self.program.pid
        self.app = wait_for("the program's window", self.find_app, 60)
        wait_for("the board to be connected", lambda: self.widget("label", contains="Controller detected"), 60)

    def close(self):
        for p in (self.program, self.sim):
            if p.poll() is None:
                p.send_signal(signal.SIGKILL)
                p.wait()
        os.close(self.sim_fd)
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is BenchError:
            self.describe()
        self.close()

    def describe(self):
        """What the operator would see when something did not come."""
        try:
            for i in range(self.app.childCount):
                window = self.app.getChildAtIndex(i)
                print("window %s %r: %s" % (window.getRoleName(), window.name, " | ".join(texts(window)[:40])),
                      file=sys.stderr)
        except GLib.GError:
            pass

    # The window's widgets.

    def find_app(self):
        if self.program.poll() is not None:
            raise BenchError("the program ended:\n" + open(self.program_out).read())
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except GLib.GError:
                continue
        return None

    def widget(self, role, name=None, contains=None):
        return find_widget(self.app, role, name, contains)

    def press(self, role, name=None, contains=None):
        self.pressing(role, name, contains)()

    def pressing(self, role, name=None, contains=None):
        """The press of a widget, found now (the search walks the whole tree),
        to be made later."""
        target = wait_for("%s %r" % (role, name or contains), lambda: self.widget(role, name, contains), 30)
        return lambda: press(target)

    def activate(self):
        """Gives the main window the keyboard, as a click would with no window
        manager: on the left end of its status bar, where a click does nothing."""
        frame = wait_for("the main window", lambda: self.widget("frame"), 10)
        box = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(box.x + 5, box.y + box.height - 5, pyatspi.MOUSE_B1C)
        wait_for("the main window to be active",
                 lambda: frame.getState().contains(pyatspi.STATE_ACTIVE), 10)

    # The simulated board.

    def board(self, line):
        with open(self.sim_out) as out:
            before = len(out.readlines())
        os.write(self.sim_fd, (line + "\n").encode())

        def answer():
            with open(self.sim_out) as out:
                lines = out.readlines()
            return lines[before].strip() if len(lines) > before else None
        return wait_for("the board's answer to " + line, answer, 10)

    def board_status(self):
        m = re.match(r"state=(\S+) buffer=(\d+) pos=(-?\d+),(-?\d+),(-?\d+)", self.board("status"))
        if not m:
            raise BenchError("unreadable board status")
        return m.group(1), int(m.group(2)), (int(m.group(3)), int(m.group(4)), int(m.group(5)))


def wait_for(what, test, seconds):
    value = poll(test, seconds)
    if not value:
        raise BenchError("timed out waiting for " + what)
    return value


# --- the window's messages, as they come --------------------------------------------

COMPILED = "g-code file compiled with success"


def path_of(accessible):
    # The program is the only one on this display's accessibility bus.
    return accessible.path


class MessageBar:
    """When the window's message changes, heard from the accessibility bus as it
    happens. The texts themselves are not sent with the news: asking for one
    waits for the window's thread, so the message is read only now and then,
    and the time of a message is that of the last change heard before it. The
    program's CPU time is read with each change: on a loaded machine it tells
    the work done better than the seconds do."""

    EVENT = "object:property-change:accessible-name"

    def __init__(self, session):
        # The label that says a compile succeeded: a tiny program compiles
        # first to show it.
        session.press("menu item", contains="demo.nc")
        self.label = wait_for("the first compile", lambda: session.widget("label", COMPILED), 30)
        self.path = path_of(self.label)
        self.pid = session.pid
        self.changes = []  # (time, the program's CPU seconds) of each change
        self.listener = Atspi.EventListener.new(self.heard)

    def __enter__(self):
        self.listener.register(self.EVENT)
        return self

    def __exit__(self, *exc):
        self.listener.deregister(self.EVENT)

    def heard(self, event):
        try:
            if path_of(event.source) == self.path:
                self.changes.append((time.monotonic(), cpu_seconds("/proc/%d/stat" % self.pid)))
        except (GLib.GError, AttributeError):
            pass

    def text(self):
        """The message now; empty while the window is too busy to answer."""
        try:
            self.label.clear_cache()
            return self.label.name
        except GLib.GError:
            return ""

    def pump(self, seconds):
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            if time.monotonic() >= end:
                return
            time.sleep(0.002)

    def wait_compiled(self, after, seconds):
        """The time and CPU reading at which the window said the compile
        succeeded, for a compile started at `after`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.pump(0.25)
            # A compile shows "Compiling g-code file..." before its result.
            if sum(1 for t, _ in self.changes if t >= after) < 2:
                continue
            text = self.text()
            if text == COMPILED:
                # News of the last change may still be on its way.
                self.pump(0.3)
                return max(self.changes)
            if "error" in text.lower():
                raise BenchError("the window said: " + text)
        raise BenchError("timed out waiting for %r (the window says %r)" % (COMPILED, self.text()))

    def timed_compile(self, start_act, seconds=300):
        """Seconds and the program's CPU seconds from the act to the window's
        message that the compile succeeded."""
        cpu = cpu_seconds("/proc/%d/stat" % self.pid)
        start = time.monotonic()
        start_act()
        end, end_cpu = self.wait_compiled(start, seconds)
        return end - start, end_cpu - cpu


# --- the inputs -----------------------------------------------------------------------

def stream_program(path, moves):
    """Short moves back and forth over a 100 x 100 mm square inside the example
    machine's travel: 0.1 mm each, 5 ms at the feed."""
    with open(path, "w") as f:
        f.write("G21 G90 G17\nG0 X10 Y10 Z0\nF1200\n")
        row = 1000
        for i in range(moves):
            r, k = divmod(i, row)
            step = k + 1 if r % 2 == 0 else row - k - 1
            f.write("G1 X%.1f Y%.1f\n" % (10 + step * 0.1, 10 + r * 0.1))
        f.write("M2\n")


# --- the measurements ---------------------------------------------------------------

def headless_run(path):
    """Seconds, CPU seconds and peak memory (MB) of one whole `ngc-trace
    --toolpath` run on the example machine."""
    home = tempfile.mkdtemp(prefix="sparvel-winbench-home-")
    try:
        for name in ("Sparvel.ini", "Machines.ini"):
            shutil.copy(os.path.join(EXAMPLES, name), home)
        start = time.monotonic()
        p = subprocess.Popen([os.path.join(BIN, "ngc-trace"), path, "--home", home,
                              "--quiet", "--toolpath"], stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        took = time.monotonic() - start
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if status != 0:
        raise BenchError("ngc-trace failed on " + path)
    return took, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def listed(times):
    return " ".join("%.2f" % t for t in times)


def press_f9():
    pyatspi.Registry.generateKeyboardEvent(0xFFC6, None, pyatspi.KEY_SYM)  # F9


def measure_rest_and_1m(rows, straight_1m):
    with Session(recent=[straight_1m, "demo.nc"]) as s:
        time.sleep(3)  # the first polls and the window's first paints settle
        program, beside = cpu_share(s.pid, REST_SECONDS)
        rows.append(("at rest, connected, %d s" % REST_SECONDS, "%.1f %% of a core" % program, beside))
        with MessageBar(s) as bar:
            took, _ = bar.timed_compile(s.pressing("menu item", contains="straight.ngc"))
            rows.append(("open + compile 1M lines", "%.2f s" % took, "peak %.0f MB" % peak_mb(s.pid)))
            s.activate()
            # Each F9 beside an ngc-trace run, so that both meet the same load.
            f9, headless, headless_mb = [], [], 0.0
            for _ in range(COMPILE_RUNS):
                time.sleep(1)
                f9.append(bar.timed_compile(press_f9))
                took, cpu, mb = headless_run(straight_1m)
                headless.append((took, cpu))
                headless_mb = max(headless_mb, mb)
        f9_s, f9_cpu = min(t for t, _ in f9), min(c for _, c in f9)
        trace_s, trace_cpu = min(t for t, _ in headless), min(c for _, c in headless)
        rows.append(("F9 on 1M lines (fastest of %d)" % COMPILE_RUNS, "%.2f s" % f9_s,
                     "ngc-trace --toolpath %.2f s (%.0f MB): %.2fx" % (trace_s, headless_mb, f9_s / trace_s)))
        rows.append(("  the same in CPU time (least)", "%.2f s" % f9_cpu,
                     "ngc-trace --toolpath %.2f s: %.2fx" % (trace_cpu, f9_cpu / trace_cpu)))
        rows.append(("", "", "all F9: %s; all ngc-trace: %s" % (listed(t for t, _ in f9),
                                                               listed(t for t, _ in headless))))


def measure_10m(rows, straight_10m):
    with Session(recent=[straight_10m, "demo.nc"]) as s, MessageBar(s) as bar:
        took, _ = bar.timed_compile(s.pressing("menu item", contains="huge_straight.ngc"))
        rows.append(("open + compile 10M lines", "%.2f s" % took, "peak %.0f MB" % settled_peak_mb(s.pid)))
        took, _ = bar.timed_compile(s.pressing("menu item", contains="huge_straight.ngc"))
        rows.append(("the same 10M opened again", "%.2f s" % took, "peak %.0f MB" % settled_peak_mb(s.pid)))


def measure_stream(rows, path):
    with Session(recent=[path]) as s:
        s.press("menu item", contains=os.path.basename(path))
        wait_for("the program to compile", lambda: s.widget("label", COMPILED), 60)
        s.press("check box", "Enable/Disable machine")
        wait_for("machine mode", lambda: s.widget("label", contains="Machine mode"), 10)
        wait_for("Run to be enabled", lambda: s.widget("push button", "Run").getState().contains(
            pyatspi.STATE_ENABLED), 10)
        s.press("push button", "Run")
        wait_for("the board executing", lambda: s.board_status()[0] == "EXECUTING", 20)
        time.sleep(2)
        program, beside = cpu_share(s.pid, STREAM_SECONDS)
        state, buffered, _ = s.board_status()
        if state != "EXECUTING" or buffered == 0:
            raise BenchError("the board ran dry while measured: %s, %d moves buffered" % (state, buffered))
        rows.append(("streaming 100k short moves, %d s" % STREAM_SECONDS, "%.1f %% of a core" % program,
                     beside))


def main():
    straight_1m = os.path.join(INPUTS, "straight.ngc")
    straight_10m = os.path.join(INPUTS, "huge_straight.ngc")
    stream = os.path.join(INPUTS, "stream_100k.ngc")
    if not os.path.exists(stream):
        stream_program(stream, 100_000)
    rows = []
    status = 0
    try:
        if "rest" in WANTED:
            measure_rest_and_1m(rows, straight_1m)
        if "stream" in WANTED:
            measure_stream(rows, stream)
        if "10m" in WANTED:
            measure_10m(rows, straight_10m)
    except BenchError as e:
        print("window bench: " + str(e), file=sys.stderr)
        status = 1
    finally:
        atspi_bus.terminate()
    print()
    for what, figure, beside in rows:
        print("%-34s %18s   %s" % (what, figure, beside))
    return status


if __name__ == "__main__":
    sys.exit(main())
