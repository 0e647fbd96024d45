"""Wine loads the module as Qt loads a plugin on Windows (plain LoadLibrary,
full path), from where the Windows layout puts it: beside the program, with
Qt's DLLs (here a stand-in) beside the program as the deployment puts them.
The layout this replaced, the module in lib\\varnelik with a copy of Qt
beside it, does not load: Windows looks for a plugin's dependencies beside
the program, not beside the plugin."""

import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "identity"))
import identity_support as support  # noqa: E402

WINE = "/usr/lib/wine/wine64"  # Debian's wine64 package, which puts no wine on the PATH
ERROR_MOD_NOT_FOUND = 126
# A limit before giving up, not a measurement: Wine sets up its prefix on the first run.
WINE_TIMEOUT_SECONDS = 120


def windows_path(path):
    """The path as a Windows program under Wine sees it: Wine's drive Z: is /."""
    return "Z:" + path.replace("/", "\\")


def probe_lines(stderr):
    """What the probe wrote, without what Wine writes of its own to the same
    stream ("wine: ..."): the helper processes that set up a new prefix may
    report a fault of theirs there, after the probe's last line."""
    return [line for line in stderr.strip().splitlines() if not line.startswith("wine:")]


class WindowsLoaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wine = shutil.which("wine64") or WINE
        if not os.path.exists(wine):
            raise AssertionError("wine64 is not installed; run scripts/install-deps.sh test")
        cls.wine = wine
        with open(os.path.join(support.windows_layout_dir, "build", "layout.json"),
                  encoding="utf-8") as stream:
            cls.layout = json.load(stream)
        cls.bin = os.path.join(support.windows_layout_dir, "install", cls.layout["install_bindir"])
        cls.environment = dict(
            os.environ,
            # Wine's own prefix in the build tree; no window, no log, no add-ons.
            WINEPREFIX=os.path.join(support.windows_layout_dir, "wineprefix"),
            WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY="")
        cls.work = tempfile.mkdtemp(prefix="varnelik-wine-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def run_probe(self, program_dir, *arguments):
        """Runs layout_probe.exe in program_dir from an unrelated folder (the
        current folder is also on Windows' search list)."""
        return support.run([self.wine, os.path.join(program_dir, "layout_probe.exe"), *arguments],
                           cwd=self.work, env=self.environment, timeout=WINE_TIMEOUT_SECONDS)

    def folder(self, name, files):
        """A folder under the work folder holding copies of the installed files,
        {installed name: place relative to the folder}."""
        root = os.path.join(self.work, name)
        for source, place in files.items():
            target = os.path.join(root, place)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.path.join(self.bin, source), target)
        return root

    def test_the_installed_layout_loads_the_module_beside_the_program(self):
        self.assertEqual(self.layout["module_install_dir"], self.layout["install_bindir"])
        result = self.run_probe(self.bin)
        self.assertEqual(result.returncode, 0, result.stderr)
        last_line = probe_lines(result.stderr)[-1]
        self.assertEqual(last_line.rsplit("\\", 1)[-1], self.layout["module_file_name"], last_line)

    def test_dependencies_are_found_beside_the_program_not_beside_the_module(self):
        module = self.layout["module_file_name"]
        cases = {
            "beside the module": ({"layout_probe.exe": "bin/layout_probe.exe",
                                   module: f"lib/varnelik/{module}",
                                   "stand_in_qt.dll": "lib/varnelik/stand_in_qt.dll"},
                                  ERROR_MOD_NOT_FOUND),
            "beside the program": ({"layout_probe.exe": "bin/layout_probe.exe",
                                    module: f"lib/varnelik/{module}",
                                    "stand_in_qt.dll": "bin/stand_in_qt.dll"},
                                   0),
        }
        for name, (files, expected) in cases.items():
            with self.subTest(dependencies=name):
                root = self.folder(name.replace(" ", "-"), files)
                result = self.run_probe(os.path.join(root, "bin"),
                                        windows_path(os.path.join(root, "lib", "varnelik", module)))
                self.assertEqual(result.returncode, expected, result.stderr)


if __name__ == "__main__":
    support.main()
