"""cmake --install into a staging directory (DESTDIR) lays out the program,
its web engine module, the desktop entry, the metainfo, the theme icons and
the package's copyright and changelog, and nothing else. The staged tree is kept for identity_installed_program."""

import filecmp
import os
import shutil
import stat
import unittest

import identity_support as support


def files_under(root):
    found = set()
    for directory, _subdirectories, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(directory, name), root))
    return found


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(support.staging_dir, ignore_errors=True)
        support.run_checked(["cmake", "--install", support.build_dir,
                             "--prefix", support.INSTALL_PREFIX],
                            env=dict(os.environ, DESTDIR=support.staging_dir))
        cls.prefix = support.staged_prefix()

    def test_lays_out_exactly_the_expected_files(self):
        self.assertEqual(files_under(support.staging_dir),
                         {os.path.join(support.INSTALL_PREFIX.lstrip("/"), name)
                          for name in support.installed_files()})

    def test_program_is_executable(self):
        mode = os.stat(os.path.join(self.prefix, support.build_facts["install_bindir"],
                                    support.build_facts["program_file_name"])).st_mode
        self.assertTrue(mode & stat.S_IXOTH)

    def test_installed_data_files_are_the_sources(self):
        pairs = {
            f"share/applications/{support.APP_ID}.desktop":
                support.resources_path(f"{support.APP_ID}.desktop"),
            f"share/metainfo/{support.APP_ID}.metainfo.xml":
                support.generated_path(f"{support.APP_ID}.metainfo.xml"),
            f"share/icons/hicolor/scalable/apps/{support.APP_ID}.svg":
                support.resources_path(f"{support.APP_ID}.svg"),
        }
        pairs.update({
            f"share/icons/hicolor/{size}x{size}/apps/{support.APP_ID}.png":
                support.resources_path("icons", f"{size}x{size}", f"{support.APP_ID}.png")
            for size in support.THEME_ICON_SIZES})
        for installed, source in pairs.items():
            with self.subTest(file=installed):
                self.assertTrue(filecmp.cmp(os.path.join(self.prefix, installed), source,
                                            shallow=False))

    def test_appstream_accepts_the_installed_tree(self):
        # validate-tree also checks that the metainfo finds its desktop entry and icon.
        appstreamcli = support.require_tool("appstreamcli")
        support.run_checked([appstreamcli, "validate-tree", "--no-net", "--pedantic", self.prefix])


if __name__ == "__main__":
    support.main()
