#!/usr/bin/env python3
"""scripts/check-format in a throwaway repository: it looks only at what the branch changed
(committed, uncommitted or new), and at the last commit where there is no main."""

import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.join(HERE, '..', '..')

UGLY = 'int  f( ){return 1;}\n'
TIDY = 'int f()\n{\n    return 1;\n}\n'


@unittest.skipUnless(shutil.which('clang-format') and shutil.which('git'), 'needs clang-format and git')
class CheckFormatTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.repo = os.path.join(self.dir.name, 'repo')
        os.makedirs(os.path.join(self.repo, 'scripts'))
        shutil.copy(os.path.join(TOP, 'scripts', 'check-format'), os.path.join(self.repo, 'scripts'))
        shutil.copy(os.path.join(TOP, '.clang-format'), self.repo)
        self.git('init', '-q', '-b', 'main')
        # Already on main: a file in another style that nobody touches.
        self.write('old.cpp', UGLY)
        self.commit('start')
        self.git('checkout', '-q', '-b', 'work')

    def tearDown(self):
        self.dir.cleanup()

    def git(self, *args, cwd=None):
        env = dict(os.environ, GIT_AUTHOR_NAME='t', GIT_AUTHOR_EMAIL='t@t', GIT_COMMITTER_NAME='t',
                   GIT_COMMITTER_EMAIL='t@t')
        subprocess.run(['git', *args], cwd=cwd or self.repo, check=True, env=env, capture_output=True)

    def write(self, name, text):
        with open(os.path.join(self.repo, name), 'w') as f:
            f.write(text)

    def commit(self, message):
        self.git('add', '-A')
        self.git('commit', '-q', '-m', message)

    def check(self, repo=None):
        result = subprocess.run([os.path.join(repo or self.repo, 'scripts', 'check-format')],
                                capture_output=True, text=True)
        return result.returncode, result.stderr

    def test_only_the_changed_files_count(self):
        self.write('new.cpp', TIDY)
        self.commit('tidy')
        self.assertEqual(self.check()[0], 0)

    def test_a_committed_uncommitted_or_new_file_out_of_style_fails(self):
        for name, commit in (('a.cpp', True), ('old.cpp', False), ('b.h', False)):
            with self.subTest(name):
                self.write(name, UGLY + '// ' + name + '\n')
                if commit:
                    self.commit(name)
                code, errors = self.check()
                self.assertEqual(code, 1)
                self.assertIn(name, errors)
                self.write(name, TIDY)
                if commit:
                    self.commit('fixed')
        self.assertEqual(self.check()[0], 0)

    def test_a_clone_without_main_checks_its_last_commit(self):
        self.write('c.cpp', UGLY)
        self.commit('ugly')
        clone = os.path.join(self.dir.name, 'clone')
        self.git('clone', '-q', '--single-branch', '-b', 'work', self.repo, clone, cwd=self.dir.name)
        code, errors = self.check(clone)
        self.assertEqual(code, 1)
        self.assertIn('c.cpp', errors)
        self.assertNotIn('old.cpp', errors)


if __name__ == '__main__':
    unittest.main()
