"""The desktop entry and the AppStream metainfo pass their validators and
name the program by the same identifier, in English and Russian."""

import configparser
import unittest
import xml.etree.ElementTree as ElementTree

import identity_support as support

XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def desktop_file():
    return support.resources_path(f"{support.APP_ID}.desktop")


def metainfo_file():
    return support.generated_path(f"{support.APP_ID}.metainfo.xml")


class ValidatorTest(unittest.TestCase):
    def test_validators_accept_the_files(self):
        cases = {
            "desktop-file-validate": lambda tool: [tool, desktop_file()],
            "appstreamcli": lambda tool: [tool, "validate", "--no-net", "--pedantic", metainfo_file()],
        }
        for name, command in cases.items():
            with self.subTest(validator=name):
                result = support.run_checked(command(support.require_tool(name)))
                # desktop-file-validate exits 0 on warnings: it must print nothing.
                if name == "desktop-file-validate":
                    self.assertEqual(result.stdout + result.stderr, "")


class DesktopEntryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        parser = configparser.RawConfigParser(interpolation=None, strict=True)
        parser.optionxform = str
        with open(desktop_file(), encoding="utf-8") as stream:
            parser.read_file(stream)
        cls.entry = parser["Desktop Entry"]

    def test_launches_the_installed_program_with_its_icon(self):
        expected = {
            "Type": "Application",
            "Exec": support.build_facts["program_file_name"],
            "Icon": support.APP_ID,
            "Terminal": "false",
            # The window's WM_CLASS, so that docks match the window to the entry.
            "StartupWMClass": support.PRODUCT_NAME,
        }
        for key, value in expected.items():
            with self.subTest(key=key):
                self.assertEqual(self.entry.get(key), value)

    def test_is_named_in_english_and_russian(self):
        for key in ("Name", "Name[ru]", "Comment", "Comment[ru]"):
            with self.subTest(key=key):
                self.assertTrue(self.entry.get(key, "").strip())
        self.assertEqual(self.entry["Name"], support.PRODUCT_NAME)
        self.assertRegex(self.entry["Comment[ru]"], "[а-яА-Я]")


class MetainfoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = ElementTree.parse(metainfo_file()).getroot()

    def localised(self, name):
        return {element.get(XML_LANG, "en"): element.text for element in self.root.findall(name)}

    def test_has_the_one_identity(self):
        self.assertEqual(self.root.get("type"), "desktop-application")
        self.assertEqual(self.root.findtext("id"), support.APP_ID)
        self.assertEqual(self.root.findtext("launchable[@type='desktop-id']"),
                         f"{support.APP_ID}.desktop")
        self.assertEqual(self.root.findtext("provides/binary"), support.build_facts["program_file_name"])

    def test_name_and_summary_in_english_and_russian(self):
        for element in ("name", "summary"):
            with self.subTest(element=element):
                texts = self.localised(element)
                self.assertEqual(sorted(texts), ["en", "ru"])
                self.assertRegex(texts["ru"], "[а-яА-Я]")
        self.assertEqual(self.localised("name")["en"], support.PRODUCT_NAME)

    def test_names_its_developer_and_homepage(self):
        # AppStream 1.0 asks for both; a software centre shows them.
        developer = self.root.find("developer")
        self.assertIsNotNone(developer)
        self.assertEqual(developer.get("id"), support.DEVELOPER_ID)
        self.assertTrue(developer.findtext("name", "").strip())
        self.assertEqual(self.root.findtext("url[@type='homepage']"), support.HOMEPAGE_URL)

    def test_release_is_the_project_version(self):
        self.assertEqual([release.get("version") for release in self.root.findall("releases/release")],
                         [support.VERSION])


if __name__ == "__main__":
    support.main()
