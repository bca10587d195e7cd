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
import sys
import time

import pyatspi
from gi.repository import Atspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from window_tree import click, find, find_widget, poll, press as press_widget, texts  # noqa: E402

# An action that opens a modal window only answers when it closes.
Atspi.set_timeout(1500, 10000)

HOME, SIM_IN, SIM_OUT = sys.argv[1:4]
# The demo ends at X10 Y10 with Z at 5, 400 steps per mm.
DEMO_END = (4000, 4000, 2000)


def fail(message):
    print("FAIL: " + message, flush=True)
    # What the operator would see: the program's windows and their texts.
    app = program()
    for i in range(app.childCount if app is not None else 0):
        window = app.getChildAtIndex(i)
        print("window: %s %r" % (window.getRoleName(), window.name))
        if window.getRoleName() != "frame":
            print("  " + " | ".join(texts(window)))
    for role, name in (("push button", "Run"), ("check box", "Enable/Disable machine")):
        w = widget(role, name)
        if w is not None:
            print("%s: %s" % (name, [pyatspi.stateToString(x) for x in w.getState().getStates()]))
    sys.exit(1)


def wait_for(what, test, seconds=30):
    value = poll(test, seconds)
    if not value:
        fail("timed out waiting for " + what)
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


def select_tab(tab):
    def holds(a):
        return a.getRoleName() == "page tab list" and any(
            a.getChildAtIndex(i).name == tab for i in range(a.childCount))
    tabs = wait_for("tabs with " + tab, lambda: find(program(), holds))
    for i in range(tabs.childCount):
        if tabs.getChildAtIndex(i).name == tab:
            click(tabs.getChildAtIndex(i))
            return


def hold_key(keysym, seconds):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM | pyatspi.KEY_PRESS)
    time.sleep(seconds)
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM | pyatspi.KEY_RELEASE)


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
        return lines[before].strip() if len(lines) > before else None
    return wait_for("the board's answer to " + line, answer, 10)


def board_status():
    m = re.match(r"state=(\S+) buffer=\d+ pos=(-?\d+),(-?\d+),(-?\d+)", board("status"))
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
    time.sleep(0.5)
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
press("check box", "Stop")
wait_for("the reset after a second Stop", lambda: board_status()[0] == "IDLE")

# A keyboard jog moves Y away, once the window has seen the reset.
wait_for("the window to show the board idle", lambda: widget("label", "IDLE"))
select_tab("JOG")
y_before = board_status()[1][1]
hold_key(0xFF52, 0.3)  # Up: Y+
wait_for("the jog to move Y",
         lambda: board_status()[0] == "IDLE" and board_status()[1][1] > y_before, 20)
print("ok: stop, reset and a jog after the limit", flush=True)

select_tab("Work")
run_to_the_end("the run after the limit")

# Safe mode again, so that the program closes without asking.
press("check box", "Enable/Disable machine")
wait_for("safe mode", lambda: widget("label", contains="Safe mode"))
print("operator session: all passed", flush=True)
