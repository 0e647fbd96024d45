"""The program asks for its web engine module by exactly the file the build
made, and finds it there: in the build tree, and in the installed tree.
module_probe runs the program's own module lookup (enginemodule/EngineModule)
from beside the program in each."""

import json
import os
import shutil
import unittest

import identity_support as support


def probe(program_dir, probe_file):
    """Runs module_probe from program_dir, as if it were the program there."""
    placed = os.path.join(program_dir, os.path.basename(probe_file))
    copied = os.path.abspath(placed) != os.path.abspath(probe_file)
    if copied:
        shutil.copy2(probe_file, placed)
    try:
        return json.loads(support.run_checked([placed]).stdout)
    finally:
        if copied:
            os.remove(placed)


class EngineModuleFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.probe_file = os.environ["VARNELIK_MODULE_PROBE"]
        cls.built_module = os.environ["VARNELIK_BUILT_MODULE"]

    def check(self, report, expected_path):
        self.assertEqual(os.path.realpath(report["path"]), os.path.realpath(expected_path))
        self.assertTrue(os.path.isfile(report["path"]), f"{report['path']} does not exist")
        self.assertEqual(report["iid"], report["expected_iid"],
                         f"{report['path']} is not the engine module")

    def test_build_tree(self):
        report = probe(os.path.dirname(self.probe_file), self.probe_file)
        self.check(report, self.built_module)
        self.assertEqual(os.path.basename(report["path"]), support.build_facts["module_file_name"])

    def test_installed_tree(self):
        prefix = support.staged_prefix()
        report = probe(os.path.join(prefix, support.build_facts["install_bindir"]), self.probe_file)
        self.check(report, os.path.join(prefix, support.build_facts["module_install_dir"],
                                        os.path.basename(self.built_module)))


if __name__ == "__main__":
    support.main()
