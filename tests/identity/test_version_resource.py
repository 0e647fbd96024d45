"""The Windows program carries Varnelik's version block, icon and manifest.
Read back with pefile from layout_probe.exe, which the Windows layout check
links from the project's generated resource script by the project's own rules
for a MinGW build (tests/windows/layout); and from the same script linked
without the manifest, as an MSVC build compiles it."""

import json
import os
import shutil
import tempfile
import unittest

import pefile

import identity_support as support

US_ENGLISH = 0x0409
CODE_PAGE_1252 = 1252
VS_FFI_SIGNATURE = 0xFEEF04BD
VOS_NT_WINDOWS32 = 0x00040004
VFT_APP = 0x00000001
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
ICON_GROUP_NAME = "IDI_ICON1"
RT = pefile.RESOURCE_TYPE


def layout_program():
    with open(os.path.join(support.windows_layout_dir, "build", "layout.json"), encoding="utf-8") as stream:
        layout = json.load(stream)
    return os.path.join(support.windows_layout_dir, "install", layout["install_bindir"],
                        layout["program_file_name"])


def resources(pe):
    """Every resource of a PE file: (type, name, language, bytes)."""
    found = []
    for type_entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name_entry in type_entry.directory.entries:
            name = str(name_entry.name) if name_entry.name is not None else name_entry.id
            for language_entry in name_entry.directory.entries:
                data = language_entry.data.struct
                found.append((type_entry.id, name, language_entry.id,
                              pe.get_data(data.OffsetToData, data.Size)))
    return found


def of_type(pe, type_):
    return [resource for resource in resources(pe) if resource[0] == type_]


def read_resource_file(name):
    with open(support.resources_path(name), "rb") as stream:
        return stream.read()


class VersionBlockTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(layout_program())

    def test_is_a_windowed_x64_program(self):
        self.assertEqual(self.pe.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"])
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI)

    def test_every_resource_is_us_english(self):
        for type_, name, language, _data in resources(self.pe):
            with self.subTest(type=type_, name=name):
                self.assertEqual(language, US_ENGLISH)

    def test_fixed_part_marks_an_application_of_the_project_version(self):
        (fixed,) = self.pe.VS_FIXEDFILEINFO
        major, minor, patch, tweak = (int(part) for part in support.VERSION.split("."))
        expected = {
            "Signature": VS_FFI_SIGNATURE,
            "FileVersionMS": (major << 16) | minor, "FileVersionLS": (patch << 16) | tweak,
            "ProductVersionMS": (major << 16) | minor, "ProductVersionLS": (patch << 16) | tweak,
            "FileFlags": 0,
            "FileOS": VOS_NT_WINDOWS32,
            "FileType": VFT_APP,
            "FileSubtype": 0,
        }
        for field, value in expected.items():
            with self.subTest(field=field):
                self.assertEqual(getattr(fixed, field), value, f"{field} = {getattr(fixed, field):#x}")

    def test_strings_in_one_us_english_code_page_1252_table(self):
        (file_info,) = self.pe.FileInfo
        string_info = [entry for entry in file_info if entry.Key == b"StringFileInfo"]
        (tables,) = [entry.StringTable for entry in string_info]
        self.assertEqual([table.LangID for table in tables], [b"040904E4"])
        strings = {key.decode(): value.decode() for key, value in tables[0].entries.items()}
        self.assertEqual(strings, {
            "FileDescription": support.PRODUCT_NAME,
            "ProductName": support.PRODUCT_NAME,
            "FileVersion": support.VERSION,
            "ProductVersion": support.VERSION,
            "ProgramID": support.APP_ID,
        })

    def test_translation_names_us_english_code_page_1252(self):
        (file_info,) = self.pe.FileInfo
        (var_info,) = [entry for entry in file_info if entry.Key == b"VarFileInfo"]
        (translation,) = var_info.Var
        self.assertEqual(translation.entry, {b"Translation": f"{US_ENGLISH:#06x} {CODE_PAGE_1252:#06x}"})

    def test_program_id_is_reverse_domain_ending_in_the_product_name(self):
        labels = support.APP_ID.split(".")
        self.assertGreaterEqual(len(labels), 3)
        self.assertEqual(labels[-1], support.PRODUCT_NAME)
        for label in labels[:-1]:
            self.assertRegex(label, r"^[a-z0-9]([a-z0-9-]*[a-z0-9])?$")


class IconAndManifestTest(unittest.TestCase):
    def test_one_icon_group_named_for_qt_with_the_images_of_the_icon_file(self):
        pe = pefile.PE(layout_program())
        (group,) = of_type(pe, RT["RT_GROUP_ICON"])
        self.assertEqual(group[1], ICON_GROUP_NAME)
        data = group[3]
        _reserved, _kind, count = (int.from_bytes(data[i:i + 2], "little") for i in (0, 2, 4))
        icons = {name: image for _type, name, _language, image in of_type(pe, RT["RT_ICON"])}
        file_images = support.ico_images(read_resource_file("Varnelik.ico"))
        self.assertEqual(count, len(file_images))
        for index, (width, height, bits, image) in enumerate(file_images):
            entry = data[6 + 14 * index:6 + 14 * (index + 1)]
            with self.subTest(size=width):
                self.assertEqual((entry[0] or 256, entry[1] or 256,
                                  int.from_bytes(entry[6:8], "little")), (width, height, bits))
                self.assertEqual(icons[int.from_bytes(entry[12:14], "little")], image)

    def test_exactly_one_manifest_in_a_mingw_build_none_for_msvc_to_merge(self):
        manifest = read_resource_file("Varnelik.manifest")
        cases = {"MinGW": (layout_program(), [manifest]),
                 "MSVC": (self.linked_without_manifest(), [])}
        for build, (program, expected) in cases.items():
            with self.subTest(build=build):
                pe = pefile.PE(program)
                self.assertEqual([data for _t, _n, _l, data in of_type(pe, RT["RT_MANIFEST"])], expected)

    def linked_without_manifest(self):
        """The generated script as an MSVC build compiles it (without
        VARNELIK_EMBED_MANIFEST), linked into a minimal program."""
        windres = support.require_tool("x86_64-w64-mingw32-windres")
        linker = support.require_tool("x86_64-w64-mingw32-g++-posix")
        directory = tempfile.mkdtemp(prefix="varnelik-rc-")
        self.addCleanup(lambda: shutil.rmtree(directory, ignore_errors=True))
        objects = os.path.join(directory, "Varnelik.rc.o")
        source = os.path.join(directory, "main.cpp")
        program = os.path.join(directory, "program.exe")
        support.run_checked([windres, "--input", support.generated_path("Varnelik.rc"),
                             "--output-format=coff", "--output", objects])
        with open(source, "w", encoding="ascii") as stream:
            stream.write("int main() { return 0; }\n")
        support.run_checked([linker, "-static", source, objects, "-o", program])
        return program


if __name__ == "__main__":
    support.main()
