"""Shared by the identity tests and the Windows checks: where the project is,
what the build says about the program, running tools, and reading icons.

Each test script is run by CTest as
    python3 test_x.py --source-dir DIR --build-dir DIR
                      [--staging-dir DIR] [--windows-layout-dir DIR] [unittest options]
"""

import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import unittest

# Filled in by main() from generated/identity.json, which CMake writes from
# cmake/Identity.cmake and cmake/EngineModule.cmake: the values live there.
APP_ID = None
PRODUCT_NAME = None
VERSION = None
PACKAGE_NAME = None
DEVELOPER_ID = None
HOMEPAGE_URL = None
THEME_ICON_SIZES = ()
build_facts = {}

source_dir = None
build_dir = None
staging_dir = None
windows_layout_dir = None


# The exit code CTest takes for "skipped" (SKIP_RETURN_CODE of these tests).
SKIP_EXIT_CODE = 77


def main(skip_reason=None):
    """Takes the project's directories off the command line, reads what the
    build says about the program, then runs unittest. skip_reason, if given,
    is asked first: when it returns a reason, the test says it and exits
    with SKIP_EXIT_CODE, so that CTest reports it skipped, not passed."""
    global source_dir, build_dir, staging_dir, windows_layout_dir
    global APP_ID, PRODUCT_NAME, VERSION, PACKAGE_NAME, DEVELOPER_ID, HOMEPAGE_URL, THEME_ICON_SIZES
    global build_facts
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--staging-dir")
    parser.add_argument("--windows-layout-dir")
    known, rest = parser.parse_known_args()
    source_dir = os.path.abspath(known.source_dir)
    build_dir = os.path.abspath(known.build_dir)
    staging_dir = known.staging_dir and os.path.abspath(known.staging_dir)
    windows_layout_dir = known.windows_layout_dir and os.path.abspath(known.windows_layout_dir)
    with open(generated_path("identity.json"), encoding="utf-8") as stream:
        build_facts = json.load(stream)
    APP_ID = build_facts["app_id"]
    PRODUCT_NAME = build_facts["product_name"]
    VERSION = build_facts["version"]
    PACKAGE_NAME = build_facts["package_name"]
    DEVELOPER_ID = build_facts["developer_id"]
    HOMEPAGE_URL = build_facts["homepage_url"]
    THEME_ICON_SIZES = tuple(build_facts["icon_sizes"])
    reason = skip_reason() if skip_reason else None
    if reason:
        print(f"SKIPPED: {reason}", flush=True)
        sys.exit(SKIP_EXIT_CODE)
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
        f"{build_facts['install_bindir']}/{build_facts['program_file_name']}",
        f"{build_facts['module_install_dir']}/{build_facts['module_file_name']}",
        f"share/doc/{PACKAGE_NAME}/copyright",
        f"share/doc/{PACKAGE_NAME}/changelog.gz",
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
