"""The Windows manifest is well-formed XML and declares exactly what Varnelik
asks of Windows."""

import unittest
import xml.etree.ElementTree as ElementTree

import identity_support as support

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY_V1 = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

SUPPORTED_OS = {
    "Windows Vista": "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
    "Windows 7": "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "Windows 8": "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "Windows 8.1": "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "Windows 10": "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}


def tag(namespace, name):
    return f"{{{namespace}}}{name}"


class ManifestTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # ElementTree refuses anything that is not well-formed XML.
        cls.root = ElementTree.parse(support.resources_path("Varnelik.manifest")).getroot()

    def find_all(self, *path):
        return self.root.findall("/".join(tag(namespace, name) for namespace, name in path))

    def test_is_an_assembly_manifest_version_1(self):
        self.assertEqual(self.root.tag, tag(ASM_V1, "assembly"))
        self.assertEqual(self.root.get("manifestVersion"), "1.0")

    def test_dpi_awareness(self):
        settings = ((ASM_V3, "application"), (ASM_V3, "windowsSettings"))
        cases = {
            "dpiAware": (SETTINGS_2005, "true/pm"),
            "dpiAwareness": (SETTINGS_2016, "PerMonitorV2"),
        }
        for name, (namespace, value) in cases.items():
            with self.subTest(setting=name):
                elements = self.find_all(*settings, (namespace, name))
                self.assertEqual([element.text.strip() for element in elements], [value])

    def test_depends_on_common_controls_6(self):
        identities = self.find_all((ASM_V1, "dependency"), (ASM_V1, "dependentAssembly"),
                                   (ASM_V1, "assemblyIdentity"))
        self.assertEqual(len(identities), 1)
        identity = identities[0].attrib
        self.assertEqual(identity.get("type"), "win32")
        self.assertEqual(identity.get("name"), "Microsoft.Windows.Common-Controls")
        self.assertEqual(identity.get("version"), "6.0.0.0")
        self.assertEqual(identity.get("publicKeyToken"), "6595b64144ccf1df")

    def test_runs_as_invoker_without_ui_access(self):
        levels = self.find_all((ASM_V3, "trustInfo"), (ASM_V3, "security"),
                               (ASM_V3, "requestedPrivileges"),
                               (ASM_V3, "requestedExecutionLevel"))
        self.assertEqual([level.attrib for level in levels],
                         [{"level": "asInvoker", "uiAccess": "false"}])

    def test_supported_systems_are_vista_to_10(self):
        systems = self.find_all((COMPATIBILITY_V1, "compatibility"),
                                (COMPATIBILITY_V1, "application"),
                                (COMPATIBILITY_V1, "supportedOS"))
        self.assertEqual(sorted(system.get("Id") for system in systems),
                         sorted(SUPPORTED_OS.values()))

    def test_declares_nothing_else(self):
        top_level = sorted(child.tag for child in self.root)
        self.assertEqual(top_level, sorted([
            tag(ASM_V1, "dependency"), tag(ASM_V3, "trustInfo"),
            tag(COMPATIBILITY_V1, "compatibility"), tag(ASM_V3, "application")]))
        settings = self.find_all((ASM_V3, "application"), (ASM_V3, "windowsSettings"))
        self.assertEqual(len(settings), 1)
        self.assertEqual(sorted(child.tag for child in settings[0]),
                         sorted([tag(SETTINGS_2005, "dpiAware"),
                                 tag(SETTINGS_2016, "dpiAwareness")]))


if __name__ == "__main__":
    support.main()
