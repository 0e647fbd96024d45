#!/usr/bin/env python3
"""A loopback book site for the benchmarks.

Generates eleven chapter pages (about 31 KB of UTF-8 text each, three PNG
images of their own) into a directory and serves it on 127.0.0.1. Prints the
port on the first line of standard output. Stops by itself when its parent
goes away or after --lifetime seconds. Every request is appended to
--log, one path a line.

    site.py DIRECTORY [--lifetime SECONDS] [--log FILE]
"""
import argparse
import functools
import http.server
import os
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

    def log_message(self, *args):
        pass

    def send_head(self):
        if Handler.log_file:
            with open(Handler.log_file, "a") as log:
                log.write(self.path + "\n")
        return super().send_head()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("--lifetime", type=float, default=1800)
    parser.add_argument("--log")
    options = parser.parse_args()
    generate(options.directory)
    Handler.log_file = options.log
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
