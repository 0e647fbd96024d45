"""The icon artwork: the Windows icon holds exactly its five images, the
theme sizes are what their names say, and every raster image is what
regenerate-icons.sh makes from the SVG today."""

import filecmp
import os
import re
import shutil
import struct
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import identity_support as support

# (width, height, bits per pixel, stored as PNG)
ICO_IMAGES = [(16, 16, 32, False), (24, 24, 32, False), (32, 32, 32, False),
              (48, 48, 32, False), (256, 256, 32, True)]
PNG_COLOUR_RGBA = 6
BITMAPINFOHEADER_SIZE = 40


def theme_png(size):
    return support.resources_path("icons", f"{size}x{size}", f"{support.APP_ID}.png")


class WindowsIconTest(unittest.TestCase):
    def test_icotool_lists_exactly_the_five_images(self):
        icotool = support.require_tool("icotool")
        listing = support.run_checked([icotool, "--list", support.resources_path("Varnelik.ico")])
        found = [tuple(int(value) for value in re.search(
                     r"--width=(\d+) --height=(\d+) --bit-depth=(\d+)", line).groups())
                 for line in listing.stdout.splitlines() if line.startswith("--icon")]
        self.assertEqual(found, [image[:3] for image in ICO_IMAGES])

    def test_small_images_are_32_bit_bitmaps_and_256_is_png(self):
        with open(support.resources_path("Varnelik.ico"), "rb") as stream:
            images = support.ico_images(stream.read())
        self.assertEqual(len(images), len(ICO_IMAGES))
        for (width, height, bits, data), expected in zip(images, ICO_IMAGES):
            with self.subTest(size=width):
                self.assertEqual((width, height, bits), expected[:3])
                if expected[3]:
                    self.assertEqual(support.png_header(data)[:2], (width, height))
                else:
                    header_size, bitmap_width, double_height, _planes, bit_count = \
                        struct.unpack_from("<IiiHH", data, 0)
                    self.assertEqual(header_size, BITMAPINFOHEADER_SIZE)
                    # A bitmap in an icon counts its height twice: image and mask.
                    self.assertEqual((bitmap_width, double_height, bit_count),
                                     (width, 2 * height, 32))


class ThemeIconTest(unittest.TestCase):
    def test_each_size_is_an_rgba_png_of_that_size(self):
        for size in support.THEME_ICON_SIZES:
            with self.subTest(size=size):
                with open(theme_png(size), "rb") as stream:
                    width, height, depth, colour = support.png_header(stream.read(32))
                self.assertEqual((width, height, depth, colour), (size, size, 8, PNG_COLOUR_RGBA))

    def test_svg_is_square_and_well_formed(self):
        root = ElementTree.parse(support.resources_path(f"{support.APP_ID}.svg")).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        _x, _y, width, height = root.get("viewBox").split()
        self.assertEqual(width, height)


class RegenerationTest(unittest.TestCase):
    def test_committed_images_are_what_the_script_makes_from_the_svg(self):
        support.require_tool("rsvg-convert")
        support.require_tool("icotool")
        with tempfile.TemporaryDirectory() as directory:
            for name in ("regenerate-icons.sh", f"{support.APP_ID}.svg"):
                shutil.copy2(support.resources_path(name), directory)
            support.run_checked(["bash", os.path.join(directory, "regenerate-icons.sh")])
            made = ["Varnelik.ico"] + [os.path.join("icons", f"{size}x{size}", f"{support.APP_ID}.png")
                                       for size in support.THEME_ICON_SIZES]
            for name in made:
                with self.subTest(image=name):
                    self.assertTrue(
                        filecmp.cmp(os.path.join(directory, name), support.resources_path(name),
                                    shallow=False),
                        f"{name} differs from what regenerate-icons.sh makes: run it and commit")


if __name__ == "__main__":
    support.main()
