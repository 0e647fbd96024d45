"""cpack -G DEB builds a package that holds the installed files, depends on
the libraries the program and its module link, says who made it, and passes
lintian without errors."""

import gzip
import os
import re
import tempfile
import unittest

import identity_support as support


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        support.require_tool("dpkg-shlibdeps")
        cls._directory = tempfile.TemporaryDirectory()
        support.run_checked(["cpack", "-G", "DEB",
                             "--config", os.path.join(support.build_dir, "CPackConfig.cmake"),
                             "-B", cls._directory.name])
        architecture = support.run_checked(["dpkg", "--print-architecture"]).stdout.strip()
        cls.package = os.path.join(cls._directory.name,
                                   f"{support.PACKAGE_NAME}_{support.VERSION}_{architecture}.deb")
        cls.architecture = architecture

    @classmethod
    def tearDownClass(cls):
        cls._directory.cleanup()

    def field(self, name):
        return support.run_checked(["dpkg-deb", "--field", self.package, name]).stdout.strip()

    def test_lists_the_installed_files(self):
        listing = support.run_checked(["dpkg-deb", "--contents", self.package]).stdout
        # Each line ends in the path, "./usr/bin/Varnelik"; directories end in "/".
        paths = {line.split()[-1][len("./"):] for line in listing.splitlines()}
        files = {path for path in paths if not path.endswith("/")}
        self.assertEqual(files, {os.path.join(support.INSTALL_PREFIX.lstrip("/"), name)
                                 for name in support.installed_files()})

    def test_control_fields(self):
        expected = {
            "Package": support.PACKAGE_NAME,
            "Version": support.VERSION,
            "Section": "education",
            "Priority": "optional",
        }
        for name, value in expected.items():
            with self.subTest(field=name):
                self.assertEqual(self.field(name), value)
        self.assertEqual(self.field("Architecture"), self.architecture)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        description = self.field("Description").splitlines()
        self.assertGreater(len(description), 1, "a summary line and a longer description")

    def depends(self):
        return {item.strip() for item in self.field("Depends").split(",")}

    def shlibdeps(self):
        """What dpkg-shlibdeps gives, on this system, for the program and its
        module as the package ships them."""
        binaries = (f"{support.build_facts['install_bindir']}/{support.build_facts['program_file_name']}",
                    f"{support.build_facts['module_install_dir']}/{support.build_facts['module_file_name']}")
        with tempfile.TemporaryDirectory() as work:
            support.run_checked(["dpkg-deb", "--extract", self.package, work])
            # dpkg-shlibdeps reads the source package's control file.
            os.mkdir(os.path.join(work, "debian"))
            with open(os.path.join(work, "debian", "control"), "w", encoding="utf-8") as stream:
                stream.write("Source: probe\n\nPackage: probe\nArchitecture: any\n")
            result = support.run_checked(
                ["dpkg-shlibdeps", "-O", *(f"-e{os.path.join('usr', name)}" for name in binaries)], cwd=work)
        line = next(line for line in result.stdout.splitlines() if line.startswith("shlibs:Depends="))
        return {item.strip() for item in line[len("shlibs:Depends="):].split(",")}

    def test_depends_on_the_linked_libraries(self):
        # By the names and versions this system gives them (Debian 13 names
        # Qt's libraries with a t64 suffix, Debian 12 does not).
        self.assertEqual(self.depends(), self.shlibdeps())
        # The program links Qt Widgets; its module links Qt WebEngine.
        names = {re.split(r"[\s(]", item)[0] for item in self.depends()}
        for library in ("libQt6Core.so.6", "libQt6Widgets.so.6", "libQt6WebEngineWidgets.so.6"):
            with self.subTest(library=library):
                owner = support.run_checked(["dpkg-query", "--search", f"*/{library}"]).stdout
                packages = {line.split(":")[0] for line in owner.splitlines()}
                self.assertTrue(packages & names, f"{library} comes from {packages}, not in {names}")

    def test_recommends_translations_and_wayland(self):
        recommends = {item.strip() for item in self.field("Recommends").split(",")}
        self.assertEqual(recommends, {"qt6-translations-l10n", "qt6-wayland"})
        self.assertEqual(self.field("Homepage"), support.HOMEPAGE_URL)

    def test_lintian_finds_no_error(self):
        lintian = support.require_tool("lintian")
        result = support.run([lintian, "--no-cfg", "--fail-on", "error", self.package])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^E: ")

    def test_ships_copyright_and_changelog_and_stripped_binaries(self):
        with tempfile.TemporaryDirectory() as unpacked:
            support.run_checked(["dpkg-deb", "--extract", self.package, unpacked])
            documents = os.path.join(unpacked, "usr", "share", "doc", support.PACKAGE_NAME)
            with open(os.path.join(documents, "copyright"), encoding="utf-8") as stream:
                self.assertIn("no licence of its own yet", stream.read())
            with gzip.open(os.path.join(documents, "changelog.gz"), "rt", encoding="utf-8") as stream:
                self.assertTrue(stream.readline().startswith(
                    f"{support.PACKAGE_NAME} ({support.VERSION}) "))
            for name in (f"{support.build_facts['install_bindir']}/{support.build_facts['program_file_name']}",
                         f"{support.build_facts['module_install_dir']}/{support.build_facts['module_file_name']}"):
                with self.subTest(binary=name):
                    sections = support.run_checked(["objdump", "-h", os.path.join(unpacked, "usr", name)])
                    self.assertNotIn(".debug_info", sections.stdout)


    def test_no_maintainer_scripts(self):
        # The module is no shared library for ldconfig to know of: nothing is
        # to be run when the package is installed or removed.
        with tempfile.TemporaryDirectory() as control:
            support.run_checked(["dpkg-deb", "--control", self.package, control])
            scripts = {"preinst", "postinst", "prerm", "postrm"} & set(os.listdir(control))
        self.assertEqual(scripts, set())


if __name__ == "__main__":
    support.main()
