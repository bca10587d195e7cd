#!/usr/bin/env python3
"""Checks that every quoted #include of the sources points down the layer table,
that only the port files call the controller library's exports, that
platform/ includes Qt only in platform/qt/, and that the main window makes no
board call and takes no board lock.

The table is the one in the tree's ARCHITECTURE.md: a Markdown table whose first
column is the layer number and whose second names its folders in backticks
(`ui_base/kit/`), or single files by a pattern (`ui_base/kit/num_edit.*`). A file
belongs to the entry that names it most closely. A file may include files of its
own layer or a lower one; an include of a higher layer is reported with its file,
line and both layers. tests/ and bench/ may include anything.

The library's exports are the MV... functions that its header
controller_library/MorvaneController.h declares. Outside the library itself,
only machine/library_*_port.cpp may call them; a call anywhere else is reported
with its file and line. A member function that carries an export's name (the
ports' interfaces keep the library's names) is not a call of the export.

The rest of platform/ serves the headless core, so a Qt header included there
(<QString>, <QtCore/QTimer>, <qglobal.h>) is reported with its file and line.

The main window (ui/main_window/) binds widgets to the operator's acts
(ui/operator_acts/, which also holds the program's runtime that makes and owns
the board's objects) and makes no board call and takes no board lock itself.
In its code a fault is reported with its file and line for:
- the board lock: the names BoardCall and coCCom;
- the board's objects by their types: TControllerCom, BoardPort, RunBoardPort,
  SdCardPort (a class that keeps one, or a name bound to one, can call it);
- the runtime's accessors of those objects, controller(), boardPort(), runBoardPort()
  and sdCard(), read through a "." or "->" and not handed on whole as an
  argument, that is, followed by anything but ",", ")" or "}";
- the connection handler's functions, which take the board lock and talk to
  the board: USBConnect, USBHandleConnection and USBDropSilentBoard.

Every file the program reads is read by one function, readRegularFile of
platform/text_file.cpp, which refuses what is not a regular file and reads no
further than the size the file had when opened. Anywhere else a reading stream
(std::ifstream, std::fstream and their wide and basic forms) or a C stream
opened for reading (fopen or freopen with a mode that reads, or one that is not
a text to see) is reported with its file and line. Writers pass. So is a file
that Qt is asked to read by its name, which Qt would open and read as it
likes (a pipe by that name holds it for good):
- a QFile, QImage, QPixmap, QBitmap, QIcon, QPicture, QImageReader, QMovie or
  QSvgRenderer made from a name, and a load(...) or setFileName(...) given
  one; a name is a text, a QString made of something, or a variable whose name
  says path, file or name. Made from a size, a picture or bytes
  (QImage::fromData), from a resource compiled into the program (":/..."),
  and their static calls that only name a file (QFile::exists) pass;
- QSettings, QFile::copy, QFontDatabase::addApplicationFont, QUiLoader,
  QPluginLoader and QLibrary, which read by name whatever they are given.
The reader reads the bytes with readRegularFile and hands them to Qt
(QImage::fromData, QTranslator::load of bytes).

Usage: check_layers.py [ROOT]   (default: the current folder)
Exit status 0 when every rule holds, 1 otherwise.
"""

import fnmatch
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".c", ".cc", ".cpp", ".cxx", ".inc", ".ipp")
EXEMPT_FOLDERS = ("tests", "bench")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROW = re.compile(r"^\|\s*(\d+)\s*\|([^|]*)\|")
LIBRARY_HEADER = "controller_library/MorvaneController.h"
LIBRARY_FOLDER = "controller_library/"
PORT_FILES = "machine/library_*_port.cpp"
EXPORT = re.compile(r"\b(MV\w+)\s*\(")
# Comments, and string and character literals, hold no calls.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# Words after which a name followed by "(" is called rather than declared.
CALLING_WORDS = {"return", "co_return", "throw", "else", "case", "do", "not", "and", "or"}
NAME = re.compile(r"`([^`]+)`")
QT_BARRED = "platform/"
QT_ALLOWED = "platform/qt/"
# Qt's headers: a module or a header in one (<QtCore>, <QtCore/QTimer>),
# a class (<QTimer>), or the lower-case form (<qglobal.h>).
QT_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]((?:Qt\w*|Qsci)(?:/[^>"]+)?|Q[A-Z]\w*|q[a-z0-9_]+\.h)[>"]')
# The compiler's own headers that share that lower-case form.
NOT_QT = {"quadmath.h", "quadmath_weak.h"}
BINDING_ONLY = "ui/main_window/"
BOARD_LOCK = re.compile(r"\b(BoardCall|coCCom)\b")
BOARD_TYPE = re.compile(r"\b(TControllerCom|BoardPort|RunBoardPort|SdCardPort)\b")
BOARD_ACCESSOR_USED = re.compile(r"(?:\.|->)\s*(controller|boardPort|runBoardPort|sdCard)\s*\(\s*\)(?!\s*[,)}])")
READING_HOME = "platform/text_file.cpp"
READING_STREAM = re.compile(r"\b((?:w|basic_)?i?fstream)\b")
INCLUDE_LINE = re.compile(r"^[ \t]*#[ \t]*include[^\n]*", re.M)
C_STREAM_OPEN = re.compile(r"\b(fopen|fopen64|freopen|freopen64)\s*\(")
# Comments alone hold no code; the texts stay, for the modes of fopen.
COMMENTS = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.S)
BOARD_FUNCTION = re.compile(r"\b(USBConnect|USBHandleConnection|USBDropSilentBoard)\s*\(")
QT_NAMED = re.compile(r"\b(QFile|QImage|QPixmap|QBitmap|QIcon|QPicture|QImageReader|QMovie|QSvgRenderer)"
                      r"\b\s*(?:\w+\s*)?[({]")
QT_NAMED_CALL = re.compile(r"(?:\.|->)\s*(load|setFileName)\s*\(")
QT_READS_BY_NAME = re.compile(r"\b(QSettings|QFile\s*::\s*copy|QFontDatabase\s*::\s*addApplicationFont|"
                              r"QUiLoader|QPluginLoader|QLibrary)\b")
# A parameter declared: a type and a name ("const QString& fileName").
DECLARED = re.compile(r"(?:const\s+)?[\w:<>]+(?:\s*[&*]+\s*|\s+)\w+(?:\s*=.*)?", re.S)
TEXT_MADE = re.compile(r"(?:u8|u|U|L|R)?\"|(?:QString|QStringLiteral|QLatin1String|QLatin1StringView|"
                       r"QStringView|QUrl)\b")
NAME_LIKE = re.compile(r"[\w.:>-]*?(path|file|name)", re.I)


class Entry:
    def __init__(self, layer, name):
        self.layer = layer
        self.name = name

    def matches(self, path):
        if self.name.endswith("/"):
            return path.startswith(self.name)
        return fnmatch.fnmatchcase(path, self.name)

    def closeness(self):
        # A file pattern is closer than any folder; a deeper folder than its parent.
        return (0 if self.name.endswith("/") else 1, len(self.name))


def read_table(architecture_md):
    entries = []
    if not os.path.isfile(architecture_md):
        return entries
    with open(architecture_md, encoding="utf-8") as f:
        for line in f:
            row = ROW.match(line)
            if row:
                for name in NAME.findall(row.group(2)):
                    entries.append(Entry(int(row.group(1)), name))
    return entries


def layer_of(entries, path):
    found = [e for e in entries if e.matches(path)]
    return max(found, key=Entry.closeness) if found else None


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        # Build trees and hidden folders hold no sources of ours.
        subfolders[:] = sorted(
            d for d in subfolders
            if not d.startswith(".")
            and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))
            and not (rel_folder == "." and d in EXEMPT_FOLDERS))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel_folder, name)).replace(os.sep, "/")


def resolve(root, including, target):
    """The tree's file an include names: beside the including file first, then
    from the root, as the build's include path has it; None for any other."""
    for base in (os.path.dirname(including), ""):
        path = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/")
        if not path.startswith("../") and os.path.isfile(os.path.join(root, path)):
            return path
    return None


def library_exports(root):
    """The names the library's header declares; empty without the header."""
    header = os.path.join(root, LIBRARY_HEADER)
    if not os.path.isfile(header):
        return set()
    with open(header, encoding="utf-8", errors="replace") as f:
        return set(EXPORT.findall(NOT_CODE.sub(" ", f.read())))


def blank_out(match):
    # Keeps the line breaks, so that line numbers still count.
    return "".join(ch if ch == "\n" else " " for ch in match.group(0))


def is_call(before):
    """Whether a name followed by "(" is called, from the code before it."""
    before = before.rstrip()
    if before.endswith("::"):
        # "::MVStop(" calls the export; "Port::MVStop(" defines a member.
        qualifier = re.search(r"(\w+)\s*::$", before)
        return qualifier is None or qualifier.group(1) in CALLING_WORDS
    if before.endswith((".", "->")):
        return False  # a member of a port
    word = re.search(r"(\w+)$", before)
    if word:
        return word.group(1) in CALLING_WORDS  # else a declaration: "bool MVStop("
    if before.endswith("&&"):
        return True
    # After a return type's "*", "&" or ">" the name is declared.
    return not before.endswith(("*", "&", ">"))


def export_calls(root, path, exports):
    """The lines of path that call one of the library's exports."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        code = NOT_CODE.sub(blank_out, f.read())
    for found in EXPORT.finditer(code):
        if found.group(1) in exports and is_call(code[:found.start()]):
            yield code.count("\n", 0, found.start()) + 1, found.group(1)


def may_call_exports(path):
    return path.startswith(LIBRARY_FOLDER) or fnmatch.fnmatchcase(path, PORT_FILES)


def bars_qt(path):
    return path.startswith(QT_BARRED) and not path.startswith(QT_ALLOWED)


def qt_header(root, path, line):
    """The Qt header a line includes; None for any other line."""
    found = QT_INCLUDE.match(line)
    if not found or found.group(1) in NOT_QT or resolve(root, path, found.group(1)):
        return None
    return found.group(1)


def binds_only(path):
    return path.startswith(BINDING_ONLY)


def board_uses(root, path):
    """The board calls and board locks in the code of path: (line, what, why)."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        code = NOT_CODE.sub(blank_out, f.read())
    rules = (
        (BOARD_LOCK, "{}", "takes the board lock"),
        (BOARD_TYPE, "{}", "holds the board's object"),
        (BOARD_ACCESSOR_USED, "{}()", "calls into the board's object instead of handing it on"),
        (BOARD_FUNCTION, "{}", "calls the board through the connection handler"),
    )
    found = []
    for pattern, shown, why in rules:
        for use in pattern.finditer(code):
            found.append((code.count("\n", 0, use.start()) + 1, shown.format(use.group(1)), why))
    return sorted(found)


def blank_comments(match):
    """Blanks a comment and leaves a text as it stands."""
    return match.group(0) if match.group(0).startswith('"') else blank_out(match)


def mode_reads(code, after):
    """Whether the C stream opened by the call whose "(" ends at `after` may
    read: its mode, the last argument, reads ("r", "w+") or is no text."""
    depth, at = 1, after
    while at < len(code) and depth > 0:
        depth += {"(": 1, ")": -1}.get(code[at], 0)
        at += 1
    mode = re.search(r',\s*"([^"]*)"\s*\)$', code[after:at])
    return mode is None or "r" in mode.group(1) or "+" in mode.group(1)


def first_argument(code, after):
    """The first argument of the call whose "(" (or "{") ends at `after`."""
    depth, at = 1, after
    while at < len(code) and depth > 0:
        if code[at] in "({[":
            depth += 1
        elif code[at] in ")}]":
            depth -= 1
        elif code[at] == "," and depth == 1:
            break
        at += 1
    return code[after:at if depth == 0 or code[at] == "," else at].strip().rstrip(")}").strip()


def names_a_file(argument):
    """Whether a call's first argument is a file's name: a text, a QString made
    of something, or a variable called so; a resource compiled in, a parameter
    declared and anything else (a size, a picture, bytes) are not."""
    if not argument or '":/' in argument or DECLARED.fullmatch(argument):
        return False
    return bool(TEXT_MADE.match(argument) or NAME_LIKE.match(argument))


def file_reads(root, path):
    """The files path opens for reading itself: (line, what)."""
    if path == READING_HOME:
        return []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        code = COMMENTS.sub(blank_comments, f.read())
    # A header included names no stream opened.
    bare = INCLUDE_LINE.sub(blank_out, NOT_CODE.sub(blank_out, code))
    found = [(bare.count("\n", 0, use.start()) + 1, use.group(1))
             for use in READING_STREAM.finditer(bare)]
    for use in C_STREAM_OPEN.finditer(bare):
        if mode_reads(code, use.end()):
            found.append((bare.count("\n", 0, use.start()) + 1, use.group(1)))
    # The texts blanked keep their length: a place in `bare` is the same in
    # `code`, whose texts show what a call is given.
    for pattern in (QT_NAMED, QT_NAMED_CALL):
        for use in pattern.finditer(bare):
            if names_a_file(first_argument(code, use.end())):
                found.append((bare.count("\n", 0, use.start()) + 1, use.group(1)))
    for use in QT_READS_BY_NAME.finditer(bare):
        found.append((bare.count("\n", 0, use.start()) + 1, re.sub(r"\s+", "", use.group(1))))
    return sorted(found)


def check(root):
    """The faults found under root, one message each."""
    entries = read_table(os.path.join(root, "ARCHITECTURE.md"))
    if not entries:
        return ["ARCHITECTURE.md: no layer table found"]
    exports = library_exports(root)
    faults = []
    for path in source_files(root):
        if exports and not may_call_exports(path):
            for number, name in export_calls(root, path, exports):
                faults.append(f"{path}:{number}: calls the library's export {name}, "
                              f"which only {PORT_FILES} may call")
        if binds_only(path):
            for number, what, why in board_uses(root, path):
                faults.append(f"{path}:{number}: {why} ({what}); {BINDING_ONLY} binds the "
                              "widgets to the acts, which alone call the board")
        for number, what in file_reads(root, path):
            faults.append(f"{path}:{number}: reads a file with {what}; every file is read "
                          f"by readRegularFile ({READING_HOME})")
        own = layer_of(entries, path)
        if own is None:
            faults.append(f"{path}: its folder has no layer in ARCHITECTURE.md")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                qt = qt_header(root, path, line) if bars_qt(path) else None
                if qt:
                    faults.append(f"{path}:{number}: includes Qt's {qt}, which in "
                                  f"{QT_BARRED} only {QT_ALLOWED} may include")
                include = INCLUDE.match(line)
                if not include:
                    continue
                target = resolve(root, path, include.group(1))
                if target is None or target.split("/")[0] in EXEMPT_FOLDERS:
                    continue
                theirs = layer_of(entries, target)
                if theirs is None:
                    faults.append(f"{path}:{number}: includes {target}, "
                                  "whose folder has no layer in ARCHITECTURE.md")
                elif theirs.layer > own.layer:
                    faults.append(f"{path}:{number}: layer {own.layer} ({own.name}) includes "
                                  f"{target} of the higher layer {theirs.layer} ({theirs.name})")
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else "."
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the layer table of ARCHITECTURE.md, "
              f"the library's ports, Qt's place in platform/, the board kept out of {BINDING_ONLY} "
              "or the one way files are read")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
