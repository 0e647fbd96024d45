#!/usr/bin/env python3
"""A loopback book site for the benchmarks.

Generates eleven chapter pages (about 31 KB of UTF-8 text each, three PNG
images of their own) into a directory and serves it on 127.0.0.1. Prints the
port on the first line of standard output. Stops by itself when its parent
goes away or after --lifetime seconds. Every request is appended to
--log, one path a line.

For the browsers measured beside the reader it also serves /peer.html, a
page whose button opens the next chapter not yet read (as the reader's list
does), and the chapters with "?peer" after their address carry a script that
reports the page's load event. Both pages report by a POST to /mark, and
every report is appended to --marks as one JSON line: {"kind": "index"} when
the list is shown, {"kind": "chapter", "row": N, "time_ms": ...} at a
chapter's load event, the time read by the page from the wall clock.

    site.py DIRECTORY [--lifetime SECONDS] [--log FILE] [--marks FILE]
"""
import argparse
import functools
import io
import http.server
import json
import os
import re
import struct
import sys
import threading
import time
import zlib

PAGE_BYTES = 31 * 1024
WORDS = ("компонент форма свойство событие кнопка метка панель список таблица "
         "запрос модуль проект окно программа обработчик значение строка").split()


def png(width, height, seed):
    """A small gradient picture, different for every seed."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes((((x // 8) * 24 + seed * 40) % 256, ((y // 8) * 16 + seed * 17) % 256, ((x + y) // 16 * 8 + seed * 5) % 256))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def chapter(row):
    head = (f'<!DOCTYPE html><html lang="ru"><head><meta charset="utf-8">'
            f'<title>Глава {row}</title></head><body><h1 id="chapter">Глава {row}</h1>\n')
    images = [f'<p><img src="img/ch{row}-{n}.png" width="320" height="200" alt="Рисунок {n}"></p>\n'
              for n in (1, 2, 3)]
    body = []
    size = len((head + "".join(images)).encode())
    n = 0
    while size < PAGE_BYTES - 200:
        sentence = " ".join(WORDS[(row + n + k) % len(WORDS)] for k in range(12))
        paragraph = f"<p>{sentence.capitalize()}.</p>\n"
        body.append(paragraph)
        size += len(paragraph.encode())
        n += 1
    # The pictures at the top, a third and two thirds down the page.
    for position, image in zip((2 * len(body) // 3, len(body) // 3, 1), reversed(images)):
        body.insert(position, image)
    return head + "".join(body) + "</body></html>\n"


# The list for the browsers: one button filling the page, naming the first
# chapter not yet opened in this tab; a click opens it. The page reports
# each time it is shown, from the cache of pages gone back to included.
PEER_INDEX = """<!DOCTYPE html><html lang="ru"><head><meta charset="utf-8"><title>Оглавление</title>
<style>html,body{margin:0;height:100%}button{position:fixed;inset:0;width:100%;height:100%;font-size:20px}</style>
</head><body><button id="next"></button><script>
const button = document.getElementById("next");
const opened = () => JSON.parse(sessionStorage.getItem("opened") || "[]");
function nextRow() { for (let row = 1; row <= 11; ++row) if (!opened().includes(row)) return row; return 0; }
addEventListener("pageshow", () => {
  const row = nextRow();
  button.textContent = row ? "Глава " + row : "Прочитано";
  navigator.sendBeacon("/mark", JSON.stringify({kind: "index", next: row}));
});
button.addEventListener("click", () => {
  const row = nextRow();
  if (!row) return;
  sessionStorage.setItem("opened", JSON.stringify(opened().concat([row])));
  location.href = "/Delphi" + row + ".html?peer";
});
</script></body></html>
"""

# Added at the end of a chapter asked for with "?peer". The key "b" goes back
# to the list: the browsers' own keys for it differ.
PEER_CHAPTER_SCRIPT = """<script>
addEventListener("load", () => navigator.sendBeacon("/mark", JSON.stringify(
  {kind: "chapter", row: %d, time_ms: Date.now()})));
addEventListener("keydown", event => { if (event.key === "b") history.back(); });
</script>"""


def generate(directory):
    os.makedirs(os.path.join(directory, "img"), exist_ok=True)
    for row in range(1, 12):
        with open(os.path.join(directory, f"Delphi{row}.html"), "w", encoding="utf-8") as page:
            page.write(chapter(row))
        for n in (1, 2, 3):
            with open(os.path.join(directory, "img", f"ch{row}-{n}.png"), "wb") as picture:
                picture.write(png(320, 200, row * 3 + n))


class Handler(http.server.SimpleHTTPRequestHandler):
    log_file = None
    marks_file = None
    marks_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def send_head(self):
        if Handler.log_file:
            with open(Handler.log_file, "a") as log:
                log.write(self.path + "\n")
        path, _, query = self.path.partition("?")
        if path == "/peer.html":
            return self.send_text(PEER_INDEX)
        chapter_row = re.fullmatch(r"/Delphi(\d+)\.html", path)
        if query == "peer" and chapter_row:
            with open(os.path.join(self.directory, path.lstrip("/")), encoding="utf-8") as page:
                text = page.read()
            script = PEER_CHAPTER_SCRIPT % int(chapter_row.group(1))
            return self.send_text(text.replace("</body>", script + "</body>"))
        return super().send_head()

    def send_text(self, text):
        body = text.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(min(length, 4096))
        if self.path == "/mark" and Handler.marks_file:
            try:
                mark = json.loads(body)
            except ValueError:
                mark = None
            if isinstance(mark, dict):
                mark["received_ms"] = time.time() * 1000.0
                with Handler.marks_lock, open(Handler.marks_file, "a") as marks:
                    marks.write(json.dumps(mark) + "\n")
        self.send_response(204)
        self.end_headers()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("--lifetime", type=float, default=1800)
    parser.add_argument("--log")
    parser.add_argument("--marks")
    options = parser.parse_args()
    generate(options.directory)
    Handler.log_file = options.log
    Handler.marks_file = options.marks
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Handler, directory=options.directory))
    print(server.server_address[1], flush=True)

    parent = os.getppid()
    started = time.monotonic()

    def watchdog():
        while os.getppid() == parent and time.monotonic() - started < options.lifetime:
            time.sleep(0.5)
        server.shutdown()

    threading.Thread(target=watchdog, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
