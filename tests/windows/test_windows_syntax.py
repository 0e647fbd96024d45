"""Every source of the program and of its web engine module, and their moc
output, compiles for Windows: Debian's MinGW-w64 compiler, syntax only, with
the project's own flags (warnings are errors in the ci preset), Qt's headers
with the win32-g++ mkspec and the definitions a Windows Qt gives its users.
So code that holds only on Linux shows here, not on the first Windows build.
The commands are the build's own, from compile_commands.json.
Skipped where Qt's headers lack the Windows-only ones that Qt's own headers
include for Windows (Debian 13's Qt 6.8 ships none): Debian 12's Qt 6.4 runs it."""

import concurrent.futures
import glob
import json
import os
import re
import shlex
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "identity"))
import identity_support as support  # noqa: E402

COMPILER = "x86_64-w64-mingw32-g++-posix"
# What Qt's CMake packages for Windows add to every target that links Qt.
WINDOWS_QT_DEFINES = ["-DUNICODE", "-D_UNICODE", "-DWIN32", "-DWIN64",
                      "-D_ENABLE_EXTENDED_ALIGNED_STORAGE", "-DMINGW_HAS_SECURE_API=1"]
PROGRAM_SOURCE_DIRS = ("", "controls", "enginemodule", "webengine", "webengine/rules",
                       "webengine/page", "webengine/view")


# A Windows-only header of Qt GUI, which qwindowdefs.h includes when Q_OS_WIN is set.
WINDOWS_ONLY_QT_HEADER = "qwindowdefs_win.h"


def missing_windows_headers():
    """Why the check cannot run with this Qt, or None when it can."""
    with open(os.path.join(support.build_dir, "compile_commands.json"), encoding="utf-8") as stream:
        commands = [entry["command"] for entry in json.load(stream)]
    folders = {argument for command in commands for argument in shlex.split(command)
               if argument.endswith("/QtGui") and os.path.isdir(argument)}
    if not folders:
        return None  # the compile commands say it, then
    if any(os.path.exists(os.path.join(folder, WINDOWS_ONLY_QT_HEADER)) for folder in folders):
        return None
    return (f"Qt's headers in {', '.join(sorted(folders))} have no {WINDOWS_ONLY_QT_HEADER}, which "
            "Qt includes for Windows, so no source can be compiled as Windows code against them "
            "(Debian 13's Qt 6.8 ships none; Debian 12's Qt 6.4 runs this check)")


def windows_command(command, compiler):
    """The build's command for one source, turned into a Windows syntax check."""
    arguments = shlex.split(command)
    result = [compiler]
    skip = False
    for argument in arguments[1:]:
        if skip:
            skip = False
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if argument in ("-c", "-fPIC", "-MD", "-MMD"):
            continue
        result.append(argument.replace("/mkspecs/linux-g++", "/mkspecs/win32-g++"))
    return result + WINDOWS_QT_DEFINES + ["-fsyntax-only"]


def target_of(command):
    """The CMake target a compile command belongs to, from its object path."""
    match = re.search(r"-o\s+(?:\S*/)?CMakeFiles/([^/\s]+)\.dir/", command)
    return match and match.group(1)


class WindowsSyntaxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.compiler = support.require_tool(COMPILER)
        with open(os.path.join(support.build_dir, "compile_commands.json"), encoding="utf-8") as stream:
            entries = json.load(stream)
        targets = set(os.environ["VARNELIK_WINDOWS_TARGETS"].split(","))
        cls.entries = [entry for entry in entries if target_of(entry["command"]) in targets]

    def compile(self, entry, extra_source=None):
        command = windows_command(entry["command"], self.compiler)
        if extra_source is not None:
            command = [argument for argument in command if argument != entry["file"]]
            command += ["-x", "c++", "-"]
        return support.run(command, cwd=entry["directory"], input=extra_source)

    def test_windows_code_paths_are_taken(self):
        probe = ("#include <QtGlobal>\n"
                 "#if !defined(Q_OS_WIN) || !defined(Q_OS_WIN64) || !defined(Q_CC_MINGW)\n"
                 "#error not compiled as Windows code\n"
                 "#endif\n")
        result = self.compile(self.entries[0], extra_source=probe)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_every_program_and_module_source_is_checked(self):
        checked = {os.path.realpath(entry["file"]) for entry in self.entries}
        sources = {os.path.realpath(path) for folder in PROGRAM_SOURCE_DIRS
                   for path in glob.glob(os.path.join(support.source_dir, folder, "*.cpp"))}
        self.assertEqual(sources - checked, set())
        self.assertTrue(any("mocs_compilation" in path for path in checked), "no moc output")

    def test_every_source_compiles_for_windows(self):
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
            results = list(pool.map(self.compile, self.entries))
        for entry, result in zip(self.entries, results):
            with self.subTest(source=os.path.relpath(entry["file"], support.source_dir)):
                self.assertEqual(result.returncode, 0, result.stderr[-4000:])


if __name__ == "__main__":
    support.main(skip_reason=missing_windows_headers)
