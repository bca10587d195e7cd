#!/usr/bin/python3
"""An operator at the running Sparvel program, through its accessibility tree:
opens demo.nc from the File menu, enables the machine, runs the program to its
end; then a limit switch trips in a second run, Stop, Stop again (reset), a
keyboard jog away and a run to the end. The simulated board's own answers to
its control lines (`status`, `limit`) say where the machine is.

Usage: operator_session.py HOME SIM_INPUT SIM_OUTPUT
"""

import os
import re
import signal
import subprocess
import sys

import pyatspi
from gi.repository import Atspi, GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from window_tree import click, find, find_widget, poll, press as press_widget, texts  # noqa: E402

# An action that opens a modal window only answers when it closes.
Atspi.set_timeout(1500, 10000)

HOME, SIM_IN, SIM_OUT = sys.argv[1:4]
# The demo ends at X10 Y10 with Z at -95, 400 steps per mm.
DEMO_END = (4000, 4000, -95 * 400)


# What the session waits for now, and the board's last answer to `status`: a
# failure says both, so that a fault seen once can be told from the script.
waiting_for = "the start"
last_status = "none yet"
# The board's states as the window names them in its status label.
BOARD_STATES = ("IDLE", "EXECUTING", "STOP", "STOP_PAUSE", "WAIT INPUT", "DELAYING", "PAUSING",
                "PAUSE", "JOG", "HOMING", "LIMIT", "SCANNING", "EXECUTE_SD")


def fail(message):
    # The alarm must not fire again while the windows are described.
    signal.alarm(0)
    print("FAIL: " + message, flush=True)
    print("board's last status: " + last_status, flush=True)
    try:
        describe_windows()
    except GLib.GError as e:
        print("the window tree no longer answers: %s" % e, flush=True)
    sys.exit(1)


def describe_windows():
    """What the operator would see: the program's windows and their texts, the
    board state the window shows, whether the JOG page shows, its run controls."""
    app = program()
    for i in range(app.childCount if app is not None else 0):
        window = app.getChildAtIndex(i)
        states = window.getState()
        print("window: %s %r%s" % (window.getRoleName(), window.name,
                                   " (active)" if states.contains(pyatspi.STATE_ACTIVE) else ""))
        if window.getRoleName() != "frame":
            print("  " + " | ".join(texts(window)))
    shown = [s for s in BOARD_STATES if widget("label", s) is not None]
    print("board state shown: %s" % (shown or "none"))
    print("JOG page shown: %s" % showing("page tab", "Velocity"))
    for role, name in (("push button", "Run"), ("check box", "Enable/Disable machine"),
                       ("check box", "Stop")):
        w = widget(role, name)
        if w is not None:
            print("%s: %s" % (name, [pyatspi.stateToString(x) for x in w.getState().getStates()]),
                  flush=True)


def too_long(signum, frame):
    fail("the session ran out of time while waiting for " + waiting_for)


# Each wait has its own limit; this one catches a call that never returns.
signal.signal(signal.SIGALRM, too_long)
signal.alarm(int(os.environ.get("SPARVEL_SESSION_SECONDS", "200")))


def wait_for(what, test, seconds=30):
    global waiting_for
    waiting_for = what

    def answered():
        # A window that is busy, or a widget that goes while it is read,
        # answers nothing this time.
        try:
            return test()
        except GLib.GError:
            return None
    value = poll(answered, seconds)
    if not value:
        fail("timed out after %d s waiting for %s" % (seconds, what))
    return value


# --- the program's windows -------------------------------------------------------

def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Sparvel-CNC":
            return app
    return None


def widget(role, name=None, contains=None):
    return find_widget(program(), role, name, contains)


def wait_widget(role, name=None, contains=None, seconds=30):
    label = "%s %r" % (role, name if name is not None else contains)
    return wait_for(label, lambda: widget(role, name, contains), seconds)


def press(role, name):
    """The widget's press action, as a click would."""
    press_widget(wait_widget(role, name))


def enabled(role, name):
    target = widget(role, name)
    return target is not None and target.getState().contains(pyatspi.STATE_ENABLED)


def checked(role, name):
    target = widget(role, name)
    return target is not None and target.getState().contains(pyatspi.STATE_CHECKED)


def select_tab(tab, shown):
    """Clicks the page tab `tab`; `shown` tells that its page is shown (the
    window tree does not say which tab is selected)."""
    def holds(a):
        return a.getRoleName() == "page tab list" and any(
            a.getChildAtIndex(i).name == tab for i in range(a.childCount))
    tabs = wait_for("tabs with " + tab, lambda: find(program(), holds))
    page = next(tabs.getChildAtIndex(i) for i in range(tabs.childCount)
                if tabs.getChildAtIndex(i).name == tab)
    click(page)
    wait_for("the %s page to be shown" % tab, shown, 10)


def showing(role, name):
    target = widget(role, name)
    return target is not None and target.getState().contains(pyatspi.STATE_SHOWING)


def keycode(keysym_name):
    """The display's key code for a key symbol ("Up"): a key is held down by
    its code, a symbol can only be typed (pressed and released at once)."""
    keymap = subprocess.run(["xkbcomp", "-xkb", os.environ["DISPLAY"], "-"],
                            capture_output=True, text=True, check=True).stdout
    key = re.search(r"key\s+<(\w+)>\s*\{\s*\[\s*%s\s*[,\]]" % keysym_name, keymap)
    code = key and re.search(r"<%s>\s*=\s*(\d+);" % key.group(1), keymap)
    if not code:
        fail("no key for %s on the display" % keysym_name)
    return int(code.group(1))


def hold_key(keysym_name, what, until, seconds=10):
    """Holds a key down until `until` holds, as an operator holds a jog key
    until the axis moves: a press and release that a busy window takes in one
    go would jog for no time at all."""
    code = keycode(keysym_name)
    pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_PRESS)
    try:
        wait_for(what, until, seconds)
    finally:
        pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_RELEASE)


# --- the simulated board ---------------------------------------------------------

def board(line):
    """Sends a control line to the simulated board and returns its answer."""
    with open(SIM_OUT) as out:
        before = len(out.readlines())
    with open(SIM_IN, "w") as sim:
        sim.write(line + "\n")

    def answer():
        with open(SIM_OUT) as out:
            lines = out.readlines()
        # A line still being written is not an answer yet.
        if len(lines) > before and lines[before].endswith("\n"):
            return lines[before].strip()
        return None
    value = poll(answer, 10)
    if value is None:
        fail("the board did not answer %r (while waiting for %s)" % (line, waiting_for))
    return value


def board_status():
    global last_status
    last_status = board("status")
    m = re.match(r"state=(\S+) buffer=\d+ pos=(-?\d+),(-?\d+),(-?\d+)", last_status)
    if not m:
        fail("unreadable board status")
    return m.group(1), (int(m.group(2)), int(m.group(3)), int(m.group(4)))


def run_to_the_end(what):
    """Run, and follow the board until it rests at the demo's end."""
    wait_for("the window to show the board idle", lambda: widget("label", "IDLE"))
    wait_for("Run to be enabled", lambda: enabled("push button", "Run"), 10)
    press("push button", "Run")
    wait_for(what + ": the run starting", lambda: board_status()[0] != "IDLE", 10)
    states = set()

    def done():
        state, position = board_status()
        states.add(state)
        return state == "IDLE" and position == DEMO_END
    wait_for(what + ": the run reaching the demo's end", done, 90)
    if "LIMIT" in states:
        fail(what + ": the board went into LIMIT")
    # The window takes the end from its own polling, a moment after the board
    # rests; until then it still runs and refuses what a run refuses.
    wait_for(what + ": the window taking the run's end", lambda: enabled("push button", "Run"), 20)
    print("ok: " + what, flush=True)


# --- the session -----------------------------------------------------------------

wait_for("the program's window", program, 60)
wait_widget("label", contains="Controller detected", seconds=60)

# Open demo.nc with File > Open NC.
press("menu item", "Open NC")
dialog = wait_widget("dialog", "Open NC")
name = wait_widget("text", "File name:")
# The chooser starts in the program folder, where it offers to complete what is
# typed and keeps Open disabled until the completion is taken: the name goes in
# from the keyboard and Return takes it, then opens the file, as an operator's
# would.
name.queryComponent().grabFocus()
name.queryEditableText().setTextContents(HOME + "/demo.n")
wait_for("the file name field", lambda: name.getState().contains(pyatspi.STATE_FOCUSED), 10)
pyatspi.Registry.generateKeyboardEvent(ord("c"), None, pyatspi.KEY_SYM)
for _ in range(3):
    if widget("dialog", "Open NC") is None:
        break
    if enabled("push button", "Open"):
        press("push button", "Open")
        break
    pyatspi.Registry.generateKeyboardEvent(0xff0d, None, pyatspi.KEY_SYM)
    # Return either took the completion (Open is enabled) or opened the file.
    poll(lambda: widget("dialog", "Open NC") is None or enabled("push button", "Open"), 5)
wait_for("the open window to close", lambda: widget("dialog", "Open NC") is None)
wait_for("the program to be compiled",
         lambda: widget("label", contains="compiled with success") is not None)

# Machine mode, then Run: the walk-through reaches the end of the program.
press("check box", "Enable/Disable machine")
wait_for("machine mode", lambda: widget("label", contains="Machine mode"))
run_to_the_end("the walk-through")

# A limit switch trips in the middle of a second run. The window takes the end
# of the first from its own polling, after the board has come to rest.
wait_for("the window to show the board idle", lambda: widget("label", "IDLE"))
wait_for("Run to be enabled", lambda: enabled("push button", "Run"), 10)
press("push button", "Run")
# The limit trips as soon as the run is seen moving: the demo lasts two seconds,
# and a limit tripped after its end would leave the jog below facing the switch.
wait_for("the second run moving", lambda: board_status()[0] == "EXECUTING", 10)
board("limit")
wait_for("the window to show the limit", lambda: widget("label", "LIMIT"))
alert = wait_widget("alert", contains="Limit have been reached")
press("push button", "OK")
wait_for("the limit message to close", lambda: widget("alert", contains="Limit") is None)
press("check box", "Stop")
wait_for("a stop state after Stop", lambda: board_status()[0] == "STOP")
# The second Stop resets only a board the window has seen stopped.
wait_for("the window to show the stop", lambda: widget("label", "STOP"))
press("check box", "Stop")
wait_for("the reset after a second Stop", lambda: board_status()[0] == "IDLE")

# A keyboard jog moves Y away, once the window has seen the reset.
wait_for("the window to show the board idle", lambda: widget("label", "IDLE"))
select_tab("JOG", lambda: showing("page tab", "Velocity"))
y_before = board_status()[1][1]
hold_key("Up", "the jog to move Y", lambda: board_status()[1][1] > y_before)  # Y+
wait_for("the jog to end", lambda: board_status()[0] == "IDLE", 20)
print("ok: stop, reset and a jog after the limit", flush=True)

select_tab("Work", lambda: enabled("push button", "Run"))
run_to_the_end("the run after the limit")

# Safe mode again, so that the program closes without asking.
press("check box", "Enable/Disable machine")
wait_for("safe mode", lambda: widget("label", contains="Safe mode"))
print("operator session: all passed", flush=True)
