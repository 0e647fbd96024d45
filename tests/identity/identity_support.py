"""Shared by the identity tests: where the project is, running tools, and
reading back Windows resources and icons.

Each test script is run by CTest as
    python3 test_x.py --source-dir DIR --build-dir DIR --install-libdir DIR
                      [--staging-dir DIR] [unittest options]
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import unittest

APP_ID = "org.varnelik.Varnelik"
PRODUCT_NAME = "Varnelik"
VERSION = "1.0.0.0"
THEME_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)

source_dir = None
build_dir = None
install_libdir = None
staging_dir = None


def main():
    """Takes the project's directories off the command line, then runs unittest."""
    global source_dir, build_dir, install_libdir, staging_dir
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--install-libdir", required=True)
    parser.add_argument("--staging-dir")
    known, rest = parser.parse_known_args()
    source_dir = os.path.abspath(known.source_dir)
    build_dir = os.path.abspath(known.build_dir)
    install_libdir = known.install_libdir
    staging_dir = known.staging_dir and os.path.abspath(known.staging_dir)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def resources_path(*parts):
    return os.path.join(source_dir, "resources", *parts)


def generated_path(*parts):
    return os.path.join(build_dir, "generated", *parts)


def require_tool(name):
    """Fails (not skips) when a tool is missing: install-deps.sh installs them all."""
    path = shutil.which(name)
    if path is None:
        raise AssertionError(f"{name} is not installed; run scripts/install-deps.sh test")
    return path


def run(args, **kwargs):
    """Runs a tool and returns its completed process; output is kept as text."""
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    return subprocess.run(args, **kwargs)


def run_checked(args, **kwargs):
    """Runs a tool and fails the test, showing its output, unless it succeeds."""
    result = run(args, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} exited with {result.returncode}:\n"
                             f"{result.stdout}\n{result.stderr}")
    return result


INSTALL_PREFIX = "/usr"


def installed_files():
    """Every file the install rules lay out, relative to the prefix."""
    files = {
        "bin/Varnelik",
        f"{install_libdir}/varnelik/libvarnelik-webengine.so",
        f"share/applications/{APP_ID}.desktop",
        f"share/metainfo/{APP_ID}.metainfo.xml",
        f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    }
    files.update(f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
                 for size in THEME_ICON_SIZES)
    return files


def staged_prefix():
    """Where the staged install (the identity_install test) put the prefix."""
    return os.path.join(staging_dir, INSTALL_PREFIX.lstrip("/"))


# --- Windows resources, as a resource compiler writes them into an object ---

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


def _align4(offset):
    return (offset + 3) & ~3


class Resource:
    def __init__(self, type_, name, language, data):
        self.type = type_
        self.name = name
        self.language = language
        self.data = data


IMAGE_FILE_MACHINE_AMD64 = 0x8664


def coff_sections(data):
    """The machine type of a COFF object file and its sections, {name: bytes}."""
    machine, section_count, _time, _symbols, _symbol_count, optional_size, _flags = \
        struct.unpack_from("<HHIIIHH", data, 0)
    sections = {}
    table = 20 + optional_size
    for index in range(section_count):
        header = data[table + 40 * index:table + 40 * (index + 1)]
        name = header[:8].rstrip(b"\0").decode("ascii")
        raw_size, raw_pointer = struct.unpack_from("<II", header, 16)
        sections[name] = data[raw_pointer:raw_pointer + raw_size]
    return machine, sections


def parse_rsrc(section):
    """All resources of a .rsrc section: its directory tree has the levels
    type, name, language, then a data entry. In an object file the data
    offsets are relative to the section, which the linker relocates."""

    def entries(offset):
        named, numbered = struct.unpack_from("<HH", section, offset + 12)
        for index in range(named + numbered):
            key, target = struct.unpack_from("<II", section, offset + 16 + 8 * index)
            if key & 0x80000000:
                (length,) = struct.unpack_from("<H", section, key & 0x7FFFFFFF)
                start = (key & 0x7FFFFFFF) + 2
                key = section[start:start + 2 * length].decode("utf-16-le")
            yield key, target

    resources = []
    for type_, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            for language, leaf in entries(languages & 0x7FFFFFFF):
                data_offset, size, _code_page, _reserved = struct.unpack_from("<IIII", section, leaf)
                resources.append(Resource(type_, name, language,
                                          section[data_offset:data_offset + size]))
    return resources


class VersionNode:
    """One node of a VS_VERSIONINFO tree: key, value (bytes) and children."""

    def __init__(self, key, value_type, value, children):
        self.key = key
        self.value_type = value_type
        self.value = value
        self.children = children

    def child(self, key):
        for node in self.children:
            if node.key == key:
                return node
        raise KeyError(key)

    def text(self):
        """The value of a string node (wType 1), without its terminating zero."""
        return self.value.decode("utf-16-le").rstrip("\0")


def parse_version_node(data, offset=0):
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while struct.unpack_from("<H", data, key_end)[0] != 0:
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    position = _align4(key_end + 2)
    # For text values wValueLength counts 16-bit characters, for binary ones bytes.
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = data[position:position + value_bytes]
    position = _align4(position + value_bytes)
    children = []
    while position < end:
        child, position = parse_version_node(data, position)
        children.append(child)
        position = _align4(position)
    return VersionNode(key, value_type, value, children), end


VS_FIXEDFILEINFO_FIELDS = (
    "signature", "struc_version", "file_version_ms", "file_version_ls",
    "product_version_ms", "product_version_ls", "file_flags_mask", "file_flags",
    "file_os", "file_type", "file_subtype", "file_date_ms", "file_date_ls")


def parse_fixed_file_info(value):
    return dict(zip(VS_FIXEDFILEINFO_FIELDS, struct.unpack("<13I", value)))


# --- Icons --------------------------------------------------------------------

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_header(data):
    """(width, height, bit depth, colour type) from a PNG's IHDR chunk."""
    if not data.startswith(PNG_SIGNATURE) or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">IIBB", data[16:26])


def ico_images(data):
    """The images of an .ico file: (width, height, bit count, image bytes)."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise ValueError("not an icon file")
    images = []
    for index in range(count):
        width, height, _colors, _reserved, _planes, bit_count, size, offset = \
            struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        images.append((width or 256, height or 256, bit_count, data[offset:offset + size]))
    return images
