"""The staged install of the program starts in the X server, shows its window
"Form2" with the program's own icon and window class, and ends with exit
code 0 when the window is closed."""

import os
import subprocess
import time
import unittest

import identity_support as support

# Generous bounds: a loaded machine may take long to start the program;
# these are limits before giving up, not measurements.
START_TIMEOUT_SECONDS = 60
EXIT_TIMEOUT_SECONDS = 60


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError(f"gave up after {timeout} s waiting for {what}")


def icon_sizes(cardinals):
    """The (width, height) of each image in a _NET_WM_ICON property."""
    sizes = []
    position = 0
    while position + 2 <= len(cardinals):
        width, height = cardinals[position], cardinals[position + 1]
        sizes.append((width, height))
        position += 2 + width * height
    return sizes


class InstalledProgramTest(unittest.TestCase):
    """One run of the program for all cases. What the window shows is read
    while it is open, before any case runs, so the cases hold in any order."""

    @classmethod
    def setUpClass(cls):
        if not os.environ.get("DISPLAY"):
            raise AssertionError("needs an X server: source scripts/xserver.sh; start_x_server")
        cls.wmctrl = support.require_tool("wmctrl")
        cls.xprop = support.require_tool("xprop")
        program = os.path.join(support.staged_prefix(), support.build_facts["install_bindir"],
                               support.build_facts["program_file_name"])
        environment = dict(os.environ)
        if os.geteuid() == 0:
            # Chromium refuses its sandbox as root; only this test switches it off.
            environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        cls.process = subprocess.Popen([program], env=environment,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            cls.window = wait_for(cls.own_window, START_TIMEOUT_SECONDS, "the window Form2")
        except AssertionError:
            cls.process.kill()
            output, _ = cls.process.communicate()
            raise AssertionError(f"no window Form2 appeared; the program said:\n{output}")
        cls.icon_property = cls.property_of("_NET_WM_ICON")
        cls.class_property = cls.property_of("WM_CLASS", "8s")

    @classmethod
    def tearDownClass(cls):
        if cls.process.poll() is None:
            cls.process.kill()
            cls.process.communicate()

    @classmethod
    def own_window(cls):
        """The id of this process's window titled Form2; other tests may show
        windows of the same title, so the window's process id decides."""
        if cls.process.poll() is not None:
            raise AssertionError(f"the program ended with {cls.process.returncode} before its window showed")
        listing = support.run([cls.wmctrl, "-l", "-p"]).stdout
        for line in listing.splitlines():
            window, _desktop, pid, _host, *title = line.split(maxsplit=4)
            if int(pid) == cls.process.pid and title == ["Form2"]:
                return window
        return None

    @classmethod
    def property_of(cls, name, format_="32c"):
        result = support.run_checked([cls.xprop, "-id", cls.window, "-notype", format_, name])
        return result.stdout.split("=", 1)[1].strip() if "=" in result.stdout else ""

    def test_window_carries_the_program_icon_in_every_size(self):
        cardinals = [int(value) for value in self.icon_property.split(",")]
        self.assertEqual(sorted(icon_sizes(cardinals)),
                         [(size, size) for size in support.THEME_ICON_SIZES])

    def test_window_class_matches_the_desktop_entry(self):
        # The desktop entry's StartupWMClass names this class.
        self.assertEqual(self.class_property, f'"{support.PRODUCT_NAME}", "{support.PRODUCT_NAME}"')

    def test_closing_the_window_ends_the_program_with_exit_code_0(self):
        support.run_checked([self.wmctrl, "-i", "-c", self.window])
        try:
            self.process.wait(timeout=EXIT_TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            self.fail(f"the program still runs {EXIT_TIMEOUT_SECONDS} s after its window was closed")
        self.assertEqual(self.process.returncode, 0, self.process.stdout.read())


if __name__ == "__main__":
    support.main()
