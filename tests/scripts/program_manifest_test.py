#!/usr/bin/env python3
"""The manifest checker on the built programs and on manifests it must refuse.

    program_manifest_test.py [TestClass ...]

ZR_PROGRAM names the 64-bit program of this tree, ZR_PROGRAM_I686 the 32-bit
one; a run without a built 32-bit program skips its case (exit code 77 when
nothing else ran).
"""
import os
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir))
sys.path.insert(0, os.path.join(ROOT, 'scripts'))

import check_manifest  # noqa: E402

with open(os.path.join(ROOT, 'app', 'zrbrowser.manifest'), 'rb') as _shipped:
    SHIPPED = _shipped.read()


def read(path):
    with open(path, 'rb') as program:
        return program.read()


class BuiltProgramTest(unittest.TestCase):
    def check(self, variable):
        path = os.environ.get(variable, '')
        if not os.path.isfile(path):
            raise unittest.SkipTest('%s: no program at %r' % (variable, path))
        data = read(path)
        self.assertEqual(check_manifest.program_problems(data), [])
        found = check_manifest.manifests(data)
        self.assertEqual([(name, text) for name, _, text in found], [(1, SHIPPED)])

    def test_x86_64(self):
        self.check('ZR_PROGRAM')

    def test_i686(self):
        self.check('ZR_PROGRAM_I686')


class RefusalTest(unittest.TestCase):
    def test_the_shipped_manifest_passes(self):
        self.assertEqual(check_manifest.manifest_problems(SHIPPED), [])

    def test_changed_manifests_are_refused(self):
        cases = {
            'a supported-OS list': SHIPPED.replace(
                b'</assembly>',
                b'<compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1"><application>'
                b'<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/></application></compatibility>'
                b'</assembly>'),
            'a DPI awareness': SHIPPED.replace(
                b'</assembly>',
                b'<application xmlns="urn:schemas-microsoft-com:asm.v3"><windowsSettings>'
                b'<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>'
                b'</windowsSettings></application></assembly>'),
            'administrator rights': SHIPPED.replace(b'"asInvoker"', b'"requireAdministrator"'),
            'the old common controls': SHIPPED.replace(b'version="6.0.0.0"', b'version="5.82.0.0"'),
            'no common controls': SHIPPED.replace(b'Microsoft.Windows.Common-Controls', b'Other'),
            'no XML': b'<assembly',
        }
        for what, text in cases.items():
            with self.subTest(what):
                self.assertNotEqual(text, SHIPPED)
                self.assertNotEqual(check_manifest.manifest_problems(text), [])

    def test_programs_without_one_are_refused(self):
        fake = os.path.join(os.path.dirname(os.environ.get('ZR_PROGRAM', '')), 'fake_installer.exe')
        if not os.path.isfile(fake):
            self.skipTest('no fake_installer.exe beside the program')
        data = read(fake)
        self.assertEqual(check_manifest.program_problems(data), ['0 manifest resources, not one'])
        for broken in (b'', b'MZ', data[:0x200], b'ZM' + data[2:]):
            problems = check_manifest.program_problems(broken)
            self.assertEqual(len(problems), 1)


if __name__ == '__main__':
    result = unittest.main(exit=False).result
    ran = result.testsRun - len(result.skipped)
    sys.exit(0 if result.wasSuccessful() and ran > 0 else 77 if result.wasSuccessful() else 1)
