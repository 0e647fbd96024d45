"""Builds the Windows layout (tests/windows/layout) with MinGW-w64 and
installs it into <layout dir>/install, for identity_version_resource and
windows_loader.
    build_layout.py --source-dir DIR --build-dir DIR --layout-dir DIR"""

import argparse
import os
import shutil
import subprocess
import sys


def run(args):
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(args)} exited with {result.returncode}:\n{result.stdout}\n{result.stderr}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--layout-dir", required=True)
    arguments = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    for tool in ("x86_64-w64-mingw32-g++-posix", "x86_64-w64-mingw32-windres"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed; run scripts/install-deps.sh test")
    build = os.path.join(arguments.layout_dir, "build")
    install = os.path.join(arguments.layout_dir, "install")
    shutil.rmtree(install, ignore_errors=True)
    run(["cmake", "-S", os.path.join(here, "layout"), "-B", build, "-G", "Ninja",
         "--toolchain", os.path.join(here, "mingw-w64.cmake"),
         f"-DVARNELIK_SOURCE_DIR={os.path.abspath(arguments.source_dir)}",
         f"-DVARNELIK_RC_FILE={os.path.join(os.path.abspath(arguments.build_dir), 'generated', 'Varnelik.rc')}"])
    run(["cmake", "--build", build])
    run(["cmake", "--install", build, "--prefix", install])
    print(f"Windows layout installed in {install}")


if __name__ == "__main__":
    main()
