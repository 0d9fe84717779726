#!/usr/bin/env python3
"""scripts/check-deps over a small made-up tree: each kind of wrong include or list is caught,
and a tree that declares exactly what it includes passes."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-deps')


class CheckDepsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.dir.name, 'src')
        # low <- mid <- top; mid's public header uses low, top's source uses mid.
        self.files = {
            'low/low.h': '#pragma once\n',
            'low/lowinternal.h': '#pragma once\n',
            'low/low.cpp': '#include "low/low.h"\n#include "low/lowinternal.h"\n',
            'mid/mid.h': '#pragma once\n#include "low/low.h"\n',
            'mid/mid.cpp': '#include "mid/mid.h"\n',
            'top/top.cpp': '#include "mid/mid.h"\n',
        }
        self.targets = {
            'qs_low': {'folder': 'low', 'sources': ['low/low.h', 'low/low.cpp'],
                       'private_headers': ['low/lowinternal.h'], 'depends': ['Qt6::Core'],
                       'private_depends': []},
            'qs_mid': {'folder': 'mid', 'sources': ['mid/mid.h', 'mid/mid.cpp'], 'private_headers': [],
                       'depends': ['qs_low'], 'private_depends': []},
            'qs_top': {'folder': 'top', 'sources': ['top/top.cpp'], 'private_headers': [],
                       'depends': [], 'private_depends': ['qs_mid']},
        }

    def tearDown(self):
        self.dir.cleanup()

    def run_check(self):
        for path, text in self.files.items():
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        absolute = lambda paths: [os.path.join(self.root, p) for p in paths]
        manifest = {'source_root': self.root, 'targets': [
            {'target': name, 'kind': 'module', 'folder': t['folder'],
             'sources': absolute(t['sources'] + t['private_headers']),
             'private_headers': absolute(t['private_headers']),
             'depends': t['depends'], 'private_depends': t['private_depends']}
            for name, t in self.targets.items()]}
        with open(os.path.join(self.dir.name, 'qs_modules.json'), 'w') as f:
            json.dump(manifest, f)
        result = subprocess.run([sys.executable, CHECK, self.dir.name], capture_output=True, text=True)
        return result.returncode, result.stderr

    def assertFails(self, *fragments):
        code, errors = self.run_check()
        self.assertEqual(code, 1, errors)
        for fragment in fragments:
            self.assertIn(fragment, errors)

    def test_a_tree_that_declares_what_it_includes_passes(self):
        self.assertEqual(self.run_check(), (0, ''))

    def test_an_include_of_a_folder_not_depended_on(self):
        self.files['top/top.cpp'] += '#include "low/low.h"\n'
        self.assertFails('src/top/top.cpp: "low/low.h" is in low, but qs_top does not depend on qs_low')

    def test_another_folders_private_or_unlisted_header(self):
        self.files['mid/mid.cpp'] += '#include "low/lowinternal.h"\n'
        self.files['low/unlisted.h'] = '#pragma once\n'
        self.files['mid/mid.cpp'] += '#include "low/unlisted.h"\n'
        self.assertFails('"low/lowinternal.h" is a private header of qs_low',
                         '"low/unlisted.h" is not listed in the SOURCES of qs_low')

    def test_a_relative_path_into_another_folder(self):
        self.files['mid/mid.cpp'] += '#include "../low/low.h"\n'
        self.assertFails('reaches into another folder by a relative path')

    def test_public_header_needs_an_exported_dependency(self):
        self.targets['qs_mid']['depends'] = []
        self.targets['qs_mid']['private_depends'] = ['qs_low']
        self.assertFails('qs_low belongs under DEPENDS of qs_mid')

    def test_dependencies_nothing_includes_or_needlessly_exported(self):
        self.targets['qs_top']['private_depends'] = ['qs_mid', 'qs_low']
        self.files['mid/mid.h'] = '#pragma once\n'
        self.files['mid/mid.cpp'] += '#include "low/low.h"\n'
        self.assertFails('qs_top depends on qs_low but includes none of its headers',
                         'qs_mid exports qs_low (DEPENDS) but only its sources include it')

    def test_a_cycle_between_folders(self):
        self.targets['qs_low']['private_depends'] = ['qs_top']
        self.assertFails('cycle: qs_low -> qs_top -> qs_mid -> qs_low')


if __name__ == '__main__':
    unittest.main()
