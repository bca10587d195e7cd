"""The running Sparvel program's windows as its accessibility tree shows them:
finding a widget by role and name, pressing and clicking it as an operator
would. Shared by the scripts that drive the program as a process (the
walk-through test, the window benchmark). Importing it connects to the
accessibility bus, which must be running by then."""

import time

import pyatspi
from gi.repository import GLib


def find(root, test, depth=0):
    """The first accessible below `root` (itself included) that passes `test`;
    parts of the tree that vanish while it is walked are passed over."""
    if root is None or depth > 30:
        return None
    try:
        if test(root):
            return root
        count = root.childCount
    except GLib.GError:
        return None
    for i in range(count):
        try:
            found = find(root.getChildAtIndex(i), test, depth + 1)
        except GLib.GError:
            continue
        if found is not None:
            return found
    return None


def find_widget(root, role, name=None, contains=None):
    """A widget of that role, named `name` exactly or with `contains` in its name."""
    def test(a):
        if a.getRoleName() != role:
            return False
        if name is not None:
            return a.name == name
        return contains is None or contains in a.name
    return find(root, test)


def texts(root, depth=0):
    """The names of the labels and buttons below `root`, in tree order."""
    found = []
    if depth > 20:
        return found
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child.getRoleName() in ("label", "push button") and child.name:
            found.append(child.name)
        found += texts(child, depth + 1)
    return found


def press(target):
    """The widget's press action, as a click would."""
    action = target.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if "press" not in names:
        # A latching button only offers to toggle, which does not run its
        # command: click it with the mouse where the tree says it is.
        click(target)
        return
    try:
        action.doAction(names.index("press"))
    except GLib.GError:
        pass  # a modal window opened, or the window is still busy: it answers later


def click(target):
    box = target.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2,
                                        pyatspi.MOUSE_B1C)


def poll(test, seconds):
    """`test`'s first true value within `seconds`, else None."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.05)
    return None
