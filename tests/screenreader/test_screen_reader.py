"""The reader as a screen reader meets it over AT-SPI: the real program on
the X server, its book site on a loopback server of this script, a private
session bus with its accessibility bus (started by CTest through
dbus-run-session, gone with it).

    python3 test_screen_reader.py --program PATH --book-site-root URL

The checks run in order against one running program: the contents tab as
it is heard, a chapter opened through a button's accessible action, the
keyboard alone (the tab keys, Enter and keypad Enter on a button), the
find bar's count, and the reader's failure page.
"""

import argparse
import http.server
import os
import socketserver
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

# pyatspi calls parts of Atspi that Atspi calls old; that is pyatspi's affair.
warnings.filterwarnings("ignore", category=DeprecationWarning)

CAPTIONS = [
    "Знакомство с программной средой Delphi",
    "Стандартные компоненты",
    "Компоненты закладки Additional",
    "Закладка компонент Win32.",
    "Закладка компонент Win3.1",
    "Вкладка System",
    "Вкладка Dialogs",
    "Вкладка Samples",
    "Работа с БД",
    "Разные",
    "Вкладка IndyClients",
]
TABS = ["Оглавление", "Содержание"]
FAILING_CHAPTER = 5
WAIT_S = 20

program = None
book_site_root = None


def chapter_page(number):
    return (f'<!DOCTYPE html><html lang="ru"><head><meta charset="utf-8">'
            f'<title>Глава {number}</title></head><body>'
            f'<h1>Глава {number}</h1><p>Первый абзац главы.</p>'
            f'<h2>Раздел {number}.1</h2><p>Про компоненты Delphi.</p>'
            f'<p><a href="/Delphi{number % 11 + 1}.html">Следующая глава</a></p>'
            f'</body></html>').encode()


class BookSite(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        number = path.removeprefix("/Delphi").removesuffix(".html")
        if not (path.startswith("/Delphi") and number.isdigit() and 1 <= int(number) <= 11) \
                or int(number) == FAILING_CHAPTER:
            # An empty answer: the reader shows its own failure page.
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()
            return
        body = chapter_page(int(number))
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def pump(seconds):
    """Lets AT-SPI events come in for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, condition, timeout=WAIT_S):
    """Polls condition (events keep coming meanwhile) until it gives a true value."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except Exception:  # an object went away while it was looked at
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        pump(0.1)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def states(node):
    return node.getState()


def showing(node):
    return states(node).contains(pyatspi.STATE_SHOWING)


def key(*names):
    """Presses keys on the X server's keyboard, to the window that has it."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True, timeout=10)


class ScreenReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), BookSite)
        cls.server.daemon_threads = True
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        host = urllib.parse.urlsplit(book_site_root).hostname
        port = cls.server.server_address[1]

        environment = dict(os.environ)
        environment.pop("QT_QPA_PLATFORM", None)
        environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        environment["QTWEBENGINE_CHROMIUM_FLAGS"] = (
            f'--host-resolver-rules="MAP {host} 127.0.0.1:{port}, MAP * ~NOTFOUND"')
        cls.focus_events = []
        pyatspi.Registry.registerEventListener(cls.focus_events.append,
                                               "object:state-changed:focused")
        cls.name_events = []
        pyatspi.Registry.registerEventListener(cls.name_events.append,
                                               "object:property-change:accessible-name")
        cls.process = subprocess.Popen([program], env=environment)
        try:
            cls.app = wait_for("the program on the accessibility bus", cls.find_application)
            cls.window = wait_for("its window", lambda: next(
                (child for child in cls.app if child is not None and child.name == "Form2"), None))
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.process.terminate()
        try:
            cls.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            cls.process.kill()
            cls.process.wait()
        cls.server.shutdown()
        cls.server.server_close()

    @classmethod
    def find_application(cls):
        desktop = pyatspi.Registry.getDesktop(0)
        for application in desktop:
            if application is not None and application.get_process_id() == cls.process.pid:
                return application
        return None

    # What the window holds, found as a screen reader finds it: by walking.
    def nodes(self, role):
        return [node for node in walk(self.window) if node.getRole() == role]

    def buttons(self):
        return {node.name: node for node in self.nodes(pyatspi.ROLE_PUSH_BUTTON)
                if node.name in CAPTIONS}

    def document(self, title):
        return next((node for node in self.nodes(pyatspi.ROLE_DOCUMENT_WEB)
                     if node.name == title and showing(node)), None)

    def selected_tabs(self):
        return [node.name for node in self.nodes(pyatspi.ROLE_PAGE_TAB)
                if states(node).contains(pyatspi.STATE_SELECTED)]

    def last_focus(self):
        gained = [event.source for event in self.focus_events if event.detail1 == 1]
        return gained[-1] if gained else None

    def open_with_key(self, caption, key_name, title):
        button = self.buttons()[caption]
        action = button.queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("SetFocus"))
        wait_for(f"focus on {caption}", lambda: states(button).contains(pyatspi.STATE_FOCUSED))
        key(key_name)
        wait_for(f"{title} on the content tab", lambda: self.document(title))

    def test_1_contents_tab_is_heard_in_order(self):
        self.assertEqual(self.app.name, "Varnelik")
        tab_lists = self.nodes(pyatspi.ROLE_PAGE_TAB_LIST)
        self.assertEqual(len(tab_lists), 1)
        self.assertEqual([node.name for node in tab_lists[0]
                          if node.getRole() == pyatspi.ROLE_PAGE_TAB], TABS)
        self.assertEqual(self.selected_tabs(), [TABS[0]])
        # The eleven chapters, in list order, under the contents tab, shown.
        contents = next(node for node in walk(self.window)
                        if node.name == TABS[0] and node.getRole() != pyatspi.ROLE_PAGE_TAB)
        listed = [node for node in contents if node.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        self.assertEqual([node.name for node in listed], CAPTIONS)
        for node in listed:
            self.assertTrue(showing(node) and states(node).contains(pyatspi.STATE_FOCUSABLE),
                            node.name)
        # Nothing the program names itself is in English (Qt's own buttons of
        # the tab bar included).
        for node in walk(self.window):
            letters = [c for c in node.name if c.isalpha()]
            # The window's title is "Form2", as designed.
            if node is not self.window and letters and all(c.isascii() for c in letters):
                self.assertIn(node.name, "".join(CAPTIONS), f"English name {node.name!r}")

    def test_2_pressing_a_button_opens_its_chapter(self):
        button = self.buttons()[CAPTIONS[0]]
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press"))
        document = wait_for("chapter 1 on the content tab", lambda: self.document("Глава 1"))

        # The chapter's headings and links are in the document.
        headings = wait_for("the headings", lambda: [
            node.name for node in walk(document) if node.getRole() == pyatspi.ROLE_HEADING])
        self.assertEqual(headings, ["Глава 1", "Раздел 1.1"])
        links = [node.name for node in walk(document) if node.getRole() == pyatspi.ROLE_LINK]
        self.assertEqual(links, ["Следующая глава"])

        # The focus went to the chapter's document; the button left the list.

        wait_for("focus on the chapter's document", lambda: (
            self.last_focus() is not None and self.last_focus().name == "Глава 1"
            and self.last_focus().getRole() == pyatspi.ROLE_DOCUMENT_WEB))
        wait_for("the button off the list", lambda: not showing(button))
        self.assertEqual(self.selected_tabs(), [TABS[1]])
        self.assertNotIn(CAPTIONS[0], [name for name, node in self.buttons().items()
                                       if showing(node)])

    def test_3_keyboard_alone(self):
        # Back on the contents with the tab keys: the keyboard lands on a
        # button that is listed, never on the one taken off.
        del self.focus_events[:]
        key("ctrl+Tab")
        wait_for("the contents tab", lambda: showing(self.buttons()[CAPTIONS[1]]))
        pump(1)
        focused = [event.source.name for event in self.focus_events if event.detail1 == 1]
        self.assertNotIn(CAPTIONS[0], focused)

        # Enter and keypad Enter open the focused chapter, as a click does.
        self.open_with_key(CAPTIONS[1], "Return", "Глава 2")
        key("ctrl+Tab")
        wait_for("the contents tab", lambda: showing(self.buttons()[CAPTIONS[2]]))
        self.open_with_key(CAPTIONS[2], "KP_Enter", "Глава 3")
        for caption in CAPTIONS[:3]:
            wait_for(f"{caption} off the list", lambda: not showing(self.buttons()[caption]))

    def test_4_find_bar_tells_its_count(self):
        key("ctrl+f")
        field = wait_for("the find field", lambda: next(
            (node for node in self.nodes(pyatspi.ROLE_TEXT)
             if node.name == "Найти" and states(node).contains(pyatspi.STATE_FOCUSED)), None))
        # Reachable under the content tab, beside the chapter's document.
        content = next(node for node in walk(self.window)
                       if node.name == TABS[1] and node.getRole() != pyatspi.ROLE_PAGE_TAB)
        self.assertIn(field, list(walk(content)))
        bar = field.parent
        self.assertEqual(bar.name, "Поиск в тексте главы")
        for node in walk(bar):
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                self.assertTrue(node.name, "a button of the find bar without a name")
        del self.name_events[:]
        # A Latin word: xdotool types letters outside the keyboard map by
        # remapping a key for each, which a busy machine can garble.
        subprocess.run(["xdotool", "type", "--delay", "50", "Delphi"], check=True, timeout=10)
        wait_for("the count told", lambda: "Совпадение 1 из 1" in [
            event.source.name for event in self.name_events
            if event.source is not None and event.source.getRole() == pyatspi.ROLE_LABEL])
        key("Escape")


    def test_5_failure_page_is_heard(self):
        key("ctrl+Tab")
        button = wait_for("the contents tab", lambda: (
            showing(self.buttons()[CAPTIONS[FAILING_CHAPTER - 1]])
            and self.buttons()[CAPTIONS[FAILING_CHAPTER - 1]]))
        action = button.queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("Press"))
        document = wait_for("the failure page", lambda: self.document("Глава не загружена"))
        content = next(node for node in walk(self.window)
                       if node.name == TABS[1] and node.getRole() != pyatspi.ROLE_PAGE_TAB)
        self.assertIn(document, list(walk(content)))
        self.assertIn("Не удалось загрузить главу",
                      [node.name for node in walk(document) if node.getRole() == pyatspi.ROLE_HEADING])
        self.assertIn("Попробовать снова",
                      [node.name for node in walk(document) if node.getRole() == pyatspi.ROLE_LINK])


def main():
    global program, book_site_root
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program", required=True)
    parser.add_argument("--book-site-root", required=True)
    known, rest = parser.parse_known_args()
    program, book_site_root = known.program, known.book_site_root
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
