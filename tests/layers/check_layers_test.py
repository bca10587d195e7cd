#!/usr/bin/env python3
"""The include check on a small tree (fixture/) whose table, includes and calls
show each rule: it must flag exactly the includes that point up, the file of a
folder the table does not name, the calls of the library's exports outside
its ports, Qt included in platform/ outside platform/qt/, the board calls
and board locks of the main window, and files read outside the one reading
function, by a stream or by Qt given the file's name."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing written into the source tree
import check_layers  # noqa: E402

FIXTURE = os.path.join(HERE, "fixture")


class CheckLayersTest(unittest.TestCase):
    def test_flags_upward_includes_and_nothing_else(self):
        self.assertEqual(sorted(check_layers.check(FIXTURE)), sorted([
            # A folder below includes the top.
            "low/base.h:4: layer 0 (low/) includes high/top.h of the higher layer 3 (high/)",
            # Called outside a port; the member calls, declarations, comments
            # and texts of the same file are not calls of the exports.
            "machine/user.cpp:10: calls the library's export MVGetUSBPID, "
            "which only machine/library_*_port.cpp may call",
            "machine/user.cpp:6: calls the library's export MVStop, "
            "which only machine/library_*_port.cpp may call",
            # Resolved beside the including file; the sub-folder's own layer
            # is above its parent's.
            "mid/middle.h:4: layer 1 (mid/) includes mid/sub/deeper.h of the higher layer 2 (mid/sub/)",
            # Qt in platform/ beside platform/qt/, in each form of its headers;
            # the commented line, the compiler's quadmath.h, the tree's own
            # QueueLimits.h, platform/qt/ and high/ (outside platform/) pass.
            "platform/clock.cpp:3: includes Qt's QElapsedTimer, "
            "which in platform/ only platform/qt/ may include",
            "platform/usb/device.h:2: includes Qt's QtCore/QByteArray, "
            "which in platform/ only platform/qt/ may include",
            "platform/usb/device.h:4: includes Qt's qglobal.h, "
            "which in platform/ only platform/qt/ may include",
            "stray/odd.cpp: its folder has no layer in ARCHITECTURE.md",
        ] + [
            # A file read outside the one reading function: a reading stream,
            # or a C stream whose mode reads or cannot be seen. Its writers,
            # the header included, a comment, a text and the reading function
            # itself pass.
            f"machine/reader.cpp:{line}: reads a file with {what}; every file is read "
            "by readRegularFile (platform/text_file.cpp)"
            for line, what in [(5, "ifstream"), (6, "fstream"), (7, "fopen"), (8, "fopen"),
                               (9, "fopen"), (13, "wifstream")]
        ] + [
            # Qt asked to read a file by its name; made from a size, bytes, a
            # picture or a resource compiled in, a parameter declared, the
            # static calls that only name a file, a comment and a text pass.
            f"ui/picture.cpp:{line}: reads a file with {what}; every file is read "
            "by readRegularFile (platform/text_file.cpp)"
            for line, what in [(6, "QImage"), (7, "QFile"), (8, "QPixmap"), (15, "QSettings"),
                               (16, "load"), (19, "setFileName")]
        ] + [
            # The main window calls into the board's objects, holds one or
            # takes the board lock; handed on whole as an argument, in a
            # comment or a text, or in the acts and the runtime that owns
            # them outside ui/main_window/, they pass.
            f"ui/main_window/window.cpp:{line}: {why}; ui/main_window/ binds the widgets "
            "to the acts, which alone call the board"
            for line, why in [
                (7, "calls into the board's object instead of handing it on (controller())"),
                (8, "takes the board lock (BoardCall)"),
                (9, "calls into the board's object instead of handing it on (boardPort())"),
                (10, "takes the board lock (coCCom)"),
                (11, "calls the board through the connection handler (USBConnect)"),
                (15, "holds the board's object (TControllerCom)"),
            ]
        ]))

    def test_layer_of_takes_the_closest_entry(self):
        entries = check_layers.read_table(os.path.join(FIXTURE, "ARCHITECTURE.md"))
        cases = {
            "low/base.h": 0,
            "mid/middle.h": 1,
            "mid/sub/deeper.h": 2,
            "high/shared.h": 1,   # the file pattern wins over its folder
            "high/top.h": 3,
            "lower/x.h": None,    # a prefix of the name is not the folder
            "not/a/layer/x.h": None,  # names outside the folder column are prose
        }
        for path, layer in cases.items():
            entry = check_layers.layer_of(entries, path)
            self.assertEqual(entry.layer if entry else None, layer, path)

    def test_the_command_fails_on_faults_and_without_a_table(self):
        script = os.path.join(HERE, "check_layers.py")
        run = subprocess.run([sys.executable, script, FIXTURE], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("low/base.h:4: layer 0 (low/)", run.stdout)
        # No table there: the check cannot pass by finding nothing to check.
        bare = subprocess.run([sys.executable, script, os.path.join(FIXTURE, "high")],
                              capture_output=True, text=True)
        self.assertEqual(bare.returncode, 1)
        self.assertIn("no layer table", bare.stdout)


if __name__ == "__main__":
    unittest.main()
