"""The generated Windows resource script compiles with the MinGW resource
compiler, and the object it compiles to, read back, carries Varnelik's
version block, icon and manifest."""

import os
import struct
import tempfile
import unittest

import identity_support as support
from identity_support import RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION

WINDRES = "x86_64-w64-mingw32-windres"
US_ENGLISH = 0x0409
CODE_PAGE_1252 = 1252
VS_FFI_SIGNATURE = 0xFEEF04BD
VOS_NT_WINDOWS32 = 0x00040004
VFT_APP = 0x00000001


class CompiledResource:
    """Compiles Varnelik.rc to a COFF object, as a MinGW build links it, and
    reads back the resources in its .rsrc section."""

    def __init__(self, embed_manifest):
        windres = support.require_tool(WINDRES)
        with tempfile.TemporaryDirectory() as directory:
            object_file = os.path.join(directory, "Varnelik.rc.o")
            # windres's default preprocessor is the MinGW gcc, which the resource
            # compiler package does not bring; the host's cpp does the same here.
            defines = ["-DVARNELIK_EMBED_MANIFEST"] if embed_manifest else []
            support.run_checked([
                windres, "--preprocessor=cpp", "--preprocessor-arg=-DRC_INVOKED", *defines,
                "--input", support.generated_path("Varnelik.rc"),
                "--output-format=coff", "--output", object_file])
            with open(object_file, "rb") as stream:
                self.machine, self.sections = support.coff_sections(stream.read())
        self.resources = support.parse_rsrc(self.sections[".rsrc"])

    def of_type(self, type_):
        return [resource for resource in self.resources if resource.type == type_]


class VersionBlockTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.compiled = CompiledResource(embed_manifest=False)
        (version,) = cls.compiled.of_type(RT_VERSION)
        cls.version_resource = version
        cls.root, _ = support.parse_version_node(version.data)

    def test_object_is_an_x64_object_with_only_a_resource_section(self):
        self.assertEqual(self.compiled.machine, support.IMAGE_FILE_MACHINE_AMD64)
        self.assertEqual(list(self.compiled.sections), [".rsrc"])

    def test_every_resource_is_us_english(self):
        for resource in self.compiled.resources:
            with self.subTest(type=resource.type, name=resource.name):
                self.assertEqual(resource.language, US_ENGLISH)

    def test_fixed_part_marks_an_application_of_version_1_0_0_0(self):
        self.assertEqual(self.root.key, "VS_VERSION_INFO")
        fixed = support.parse_fixed_file_info(self.root.value)
        expected = {
            "signature": VS_FFI_SIGNATURE,
            "file_version_ms": (1 << 16) | 0, "file_version_ls": (0 << 16) | 0,
            "product_version_ms": (1 << 16) | 0, "product_version_ls": (0 << 16) | 0,
            "file_flags": 0,
            "file_os": VOS_NT_WINDOWS32,
            "file_type": VFT_APP,
            "file_subtype": 0,
        }
        for field, value in expected.items():
            with self.subTest(field=field):
                self.assertEqual(fixed[field], value, f"{field} = {fixed[field]:#x}")

    def test_string_table_is_us_english_code_page_1252(self):
        string_file_info = self.root.child("StringFileInfo")
        self.assertEqual([table.key for table in string_file_info.children], ["040904E4"])

    def test_translation_names_us_english_code_page_1252(self):
        (translation,) = self.root.child("VarFileInfo").children
        self.assertEqual(translation.key, "Translation")
        self.assertEqual(struct.unpack("<HH", translation.value), (US_ENGLISH, CODE_PAGE_1252))

    def test_strings(self):
        table = self.root.child("StringFileInfo").child("040904E4")
        strings = {node.key: node.text() for node in table.children}
        expected = {
            "FileDescription": support.PRODUCT_NAME,
            "ProductName": support.PRODUCT_NAME,
            "FileVersion": support.VERSION,
            "ProductVersion": support.VERSION,
            "ProgramID": support.APP_ID,
        }
        self.assertEqual(strings, expected)

    def test_program_id_is_reverse_domain_ending_in_the_product_name(self):
        table = self.root.child("StringFileInfo").child("040904E4")
        labels = table.child("ProgramID").text().split(".")
        self.assertGreaterEqual(len(labels), 3)
        self.assertEqual(labels[-1], support.PRODUCT_NAME)
        for label in labels[:-1]:
            self.assertRegex(label, r"^[a-z0-9]([a-z0-9-]*[a-z0-9])?$")


class IconAndManifestTest(unittest.TestCase):
    """The icon is always in the script; the manifest only where the linker does
    not merge one of its own (MinGW), which VARNELIK_EMBED_MANIFEST says."""

    def test_icon_group_holds_the_five_images_of_the_icon_file(self):
        compiled = CompiledResource(embed_manifest=False)
        (group,) = compiled.of_type(RT_GROUP_ICON)
        self.assertEqual(group.name, 1)
        _reserved, _kind, count = struct.unpack_from("<HHH", group.data, 0)
        entries = []
        for index in range(count):
            width, height, _colors, _reserved, _planes, bits, size, icon_id = \
                struct.unpack_from("<BBBBHHIH", group.data, 6 + 14 * index)
            entries.append((width or 256, height or 256, bits, size, icon_id))
        icons = {icon.name: icon.data for icon in compiled.of_type(RT_ICON)}
        with open(support.resources_path("Varnelik.ico"), "rb") as stream:
            file_images = support.ico_images(stream.read())
        self.assertEqual(len(entries), len(file_images))
        for entry, (width, height, bits, image) in zip(entries, file_images):
            with self.subTest(size=width):
                self.assertEqual(entry[:3], (width, height, bits))
                self.assertEqual(icons[entry[4]], image)

    def test_manifest_is_embedded_only_when_asked(self):
        with open(support.resources_path("Varnelik.manifest"), "rb") as stream:
            manifest = stream.read()
        for embed in (False, True):
            with self.subTest(embed_manifest=embed):
                compiled = CompiledResource(embed_manifest=embed)
                manifests = compiled.of_type(RT_MANIFEST)
                if embed:
                    self.assertEqual([(m.name, m.data) for m in manifests], [(1, manifest)])
                else:
                    self.assertEqual(manifests, [])


if __name__ == "__main__":
    support.main()
