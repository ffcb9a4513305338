#!/usr/bin/env python3
"""The skin's text pictures: the words of each language folder, the fonts
that set them, what stops the build, and the pictures as the skin archive
holds them.

    gen_skin_images_test.py [TestClass ...]

ZR_SKIN_ARCHIVE names the built skin/normal.dat for SkinArchiveTest.
"""
import contextlib
import gc
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
import warnings
import zipfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir))
sys.path.insert(0, os.path.join(ROOT, 'scripts'))

import gen_skin_images as gen  # noqa: E402
from PIL import Image  # noqa: E402

try:
    from fontTools.ttLib import TTFont
except ImportError:
    sys.stderr.write('gen_skin_images_test.py: fontTools is missing (Debian package python3-fonttools)\n')
    sys.exit(1)

CJK = re.compile('[\u3400-\u4dbf\u4e00-\u9fff]')
THAI = re.compile('[\u0e00-\u0e7f]')
# Latin letters beyond ASCII: the Vietnamese ones with their marks.
VIETNAMESE = re.compile('[\u00c0-\u024f\u1ea0-\u1ef9]')
# Pictures whose words are the same in English and Vietnamese: the brand,
# and the word a Vietnamese sign-in form uses for the e-mail address.
SAME_IN_EN_AND_VN = {'bg_login.jpg': gen.BRAND, 'login_username.png': 'Email'}


def texts():
    """(picture, folder, text) of every cell of the table."""
    for name, _, _, _, _ in gen.LANG_PICS:
        for folder in gen.FOLDERS:
            yield name, folder, gen.text_of(name, folder)


def brand_only(text):
    return text == gen.BRAND


class LanguageWordsTest(unittest.TestCase):
    def test_each_folder_speaks_its_own_language(self):
        # Per folder: what every text of it holds, brand-only texts aside.
        cases = [
            ('CN', 'Chinese characters', lambda t: CJK.search(t)),
            ('TH', 'Thai letters', lambda t: THAI.search(t)),
            ('EN', 'English only', lambda t: t.isascii()),
            ('VN', 'Vietnamese letters', lambda t: VIETNAMESE.search(t)),
        ]
        for folder, what, holds in cases:
            for name, f, text in texts():
                if f != folder or brand_only(text) or SAME_IN_EN_AND_VN.get(name) == text:
                    continue
                with self.subTest(picture=name, folder=folder):
                    self.assertTrue(holds(text), '%s %s: "%s" lacks %s' % (folder, name, text, what))

    def test_vietnamese_differs_from_english(self):
        for name, _, _, _, _ in gen.LANG_PICS:
            en, vn = gen.text_of(name, 'EN'), gen.text_of(name, 'VN')
            with self.subTest(picture=name):
                if name in SAME_IN_EN_AND_VN:
                    self.assertEqual((en, vn), (SAME_IN_EN_AND_VN[name], SAME_IN_EN_AND_VN[name]))
                else:
                    self.assertNotEqual(en, vn)

    def test_the_brand_stays_and_no_language_code_is_added(self):
        for name, folder, text in texts():
            with self.subTest(picture=name, folder=folder):
                self.assertNotRegex(text, r'\b(CN|TH|EN|VN)\b')
                if name == 'bg_login.jpg':
                    self.assertEqual(text, 'VEXLO')
                if name == 'first_bg.jpg':
                    self.assertIn('VEXLO', text)

    def test_keyed_words_are_those_of_the_language_files(self):
        files = {}
        for folder, ident in (('CN', 'china'), ('TH', 'thailand'), ('EN', 'usa'), ('VN', 'vietnam')):
            with open(os.path.join(ROOT, 'lang', ident + '.json'), encoding='utf-8') as f:
                files[folder] = json.load(f)
        keyed = 0
        for name, _, _, _, cells in gen.LANG_PICS:
            for folder, cell in cells.items():
                if isinstance(cell, gen.Key):
                    keyed += 1
                    with self.subTest(picture=name, folder=folder):
                        self.assertEqual(gen.text_of(name, folder), files[folder][cell.key])
        self.assertGreater(keyed, 0)


class FontCoverageTest(unittest.TestCase):
    def test_the_generator_finds_exactly_the_characters_a_font_lacks(self):
        cases = [('CN', '收藏夹', []), ('CN', 'ไทย', ['ไ', 'ท', 'ย']), ('TH', 'บุ๊กมาร์ก VEXLO', []),
                 ('EN', 'Cookies 数据', ['数', '据']), ('VN', 'Tiếng Việt', [])]
        for folder, text, missing in cases:
            with self.subTest(folder=folder, text=text):
                self.assertEqual(gen.missing_glyphs(folder, text), missing)

    def test_each_font_has_a_glyph_for_every_character(self):
        maps = {}
        for folder, (path, index, _, _) in gen.FONTS.items():
            maps[folder] = TTFont(path, fontNumber=index, lazy=True).getBestCmap()
        for name, folder, text in texts():
            with self.subTest(picture=name, folder=folder):
                missing = [c for c in text if c != ' ' and ord(c) not in maps[folder]]
                self.assertEqual(missing, [], '%s %s: "%s"' % (folder, name, text))

    def test_the_fonts_are_the_debian_ones_named(self):
        for folder, (path, _, package, _) in gen.FONTS.items():
            with self.subTest(folder=folder):
                self.assertTrue(os.path.isfile(path), '%s from %s' % (path, package))
                self.assertTrue(path.startswith('/usr/share/fonts/'))
                # The package named is the one that ships the file.
                owner = subprocess.run(['dpkg', '-S', path], stdout=subprocess.PIPE, universal_newlines=True)
                self.assertEqual(owner.returncode, 0, path)
                self.assertEqual(owner.stdout.split(':')[0], package)

    def test_the_drawing_step_lists_the_fonts_it_opens(self):
        # The build redraws the pictures when a listed file changes: the list
        # is every font file a whole drawing opens, and no other.
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            self.assertEqual(gen.main(['gen_skin_images.py', '--fonts']), 0)
        listed = out.getvalue().splitlines()
        opened = set()
        truetype = gen.ImageFont.truetype

        def recording(font=None, *args, **kwargs):
            opened.add(os.path.realpath(font))
            return truetype(font, *args, **kwargs)

        gen.OUT.clear()
        with changed(gen, '_FONTS', {}), changed(gen, '_SHAPES', {}), \
                changed(gen.ImageFont, 'truetype', recording), tempfile.TemporaryDirectory() as pictures:
            self.assertEqual(gen.main(['gen_skin_images.py', pictures]), 0)
        self.assertEqual(listed, sorted(set(listed)))
        self.assertEqual({os.path.realpath(path) for path in listed}, opened)


@contextlib.contextmanager
def changed(obj, attr, value):
    old = getattr(obj, attr)
    setattr(obj, attr, value)
    try:
        yield
    finally:
        setattr(obj, attr, old)


class BuildRefusalTest(unittest.TestCase):
    """What the generator refuses ends the build with a message that names
    what is wrong; nothing is written."""

    def run_generator(self):
        gen.OUT.clear()
        err = io.StringIO()
        with tempfile.TemporaryDirectory() as out, contextlib.redirect_stderr(err):
            code = gen.main(['gen_skin_images.py', out])
            written = sum(len(files) for _, _, files in os.walk(out))
        return code, err.getvalue(), written

    def test_refusals(self):
        long_words = 'Kies de onderdelen die u wilt verwijderen uit de browser'
        missing_font = dict(gen.FONTS)
        missing_font['TH'] = ('/usr/share/fonts/truetype/none/Missing.ttf', 0, 'fonts-tlwg-loma-ttf', 'th')
        cases = [
            ('a text too long at 10 px', 'LANG_PICS',
             [('clear_07.png', (120, 20), 'label', 12, gen.each('表单', 'ฟอร์ม', long_words, 'Biểu mẫu'))],
             ['LangPic/EN/clear_07.png', 'does not fit', '10 px']),
            ('a button text too long', 'LANG_PICS',
             [('clear_btn01.png', (100, 30), 'button', 14, gen.each('立即清除立即清除立即清除', 'ก', 'A', 'Ă'))],
             ['LangPic/CN/clear_btn01.png', 'does not fit']),
            ('a character the font lacks', 'LANG_PICS',
             [('clear_05.png', (120, 20), 'label', 12, gen.each('数据', 'คุกกี้', 'Cookies ไทย', 'Dữ liệu'))],
             ['LangPic/EN/clear_05.png', 'fonts-dejavu-core', 'U+0E44']),
            ('a missing font', 'FONTS', missing_font, ['Missing.ttf', 'fonts-tlwg-loma-ttf']),
            ('a missing language text', 'LANG_PICS',
             [('dl_title.png', (120, 24), 'title', 16, gen.keyed('download/nosuchtext'))],
             ['lang/china.json', 'download/nosuchtext']),
        ]
        for what, attr, value, words in cases:
            with self.subTest(what), changed(gen, attr, value):
                code, message, written = self.run_generator()
                self.assertEqual(code, 1)
                self.assertEqual(written, 0)
                for word in words:
                    self.assertIn(word, message)

    def test_a_long_text_shrinks_down_to_ten_pixels(self):
        # In a 116x20 box from 12 px: fits at once, at a smaller size, only
        # at the smallest, not at all (None).
        cases = [('Dữ liệu biểu mẫu', 12), ('Xóa mọi dữ liệu web', 11), ('Tự động xóa khi đóng', 10),
                 ('Chọn tất cả dữ liệu web', None)]
        for text, want in cases:
            with self.subTest(text):
                try:
                    size = gen.fitting_font('LangPic/VN/test.png', text, 'VN', 12, (2, 0, 118, 20)).size
                except gen.SkinError as e:
                    size = None
                    self.assertIn('LangPic/VN/test.png', str(e))
                self.assertEqual(size, want)


class SameOutputTest(unittest.TestCase):
    def test_two_runs_draw_the_same_bytes(self):
        runs = []
        for _ in range(2):
            gen.OUT.clear()
            with warnings.catch_warnings():
                # Pillow leaves closing the font files it read to the collector.
                warnings.simplefilter('ignore', ResourceWarning)
                gen._FONTS.clear()
                gc.collect()
            gen.lang_pics()
            runs.append(dict(gen.OUT))
        gen.OUT.clear()
        self.assertEqual(len(runs[0]), 4 * (len(gen.LANG_PICS) + len(gen.LANG_ICONS)))
        self.assertEqual(runs[0], runs[1])


def near(a, b, tolerance=48):
    return all(abs(x - y) <= tolerance for x, y in zip(a[:3], b[:3]))


class SkinArchiveTest(unittest.TestCase):
    """Each packed text picture: its size, ink of its text colour in its text
    area, and the pixels of its language's words."""

    @classmethod
    def setUpClass(cls):
        if 'ZR_SKIN_ARCHIVE' not in os.environ:
            raise unittest.SkipTest('ZR_SKIN_ARCHIVE names no skin archive')
        cls.zip = zipfile.ZipFile(os.environ['ZR_SKIN_ARCHIVE'])

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()

    def test_every_text_picture_has_its_size_and_ink(self):
        for name, (w, h), kind, px, _ in gen.LANG_PICS:
            for folder in gen.FOLDERS:
                with self.subTest(picture=name, folder=folder):
                    packed = Image.open(io.BytesIO(self.zip.read('LangPic/%s/%s' % (folder, name))))
                    packed.load()
                    self.assertEqual(packed.size, (w, h))
                    packed = packed.convert('RGBA')
                    fg = gen.KINDS[kind][1]
                    ink = sum(1 for y in range(h) for x in range(w)
                              if packed.getpixel((x, y))[3] >= 128 and near(packed.getpixel((x, y)), fg))
                    letters = len(gen.text_of(name, folder).replace(' ', ''))
                    self.assertGreaterEqual(ink, 3 * letters)
                    if kind != 'banner':
                        # The text keeps its distance from the picture's edges.
                        e = gen.EDGE
                        edge = [(x, y) for y in range(h) for x in range(w)
                                if x < e or y < e or x >= w - e or y >= h - e]
                        stray = [p for p in edge if packed.getpixel(p)[3] >= 64 and near(packed.getpixel(p), fg, 24)]
                        self.assertEqual(stray, [])
                    drawn = gen.lang_picture(folder, name, (w, h), kind, px)
                    self.assertEqual(packed.tobytes(), drawn.tobytes())

    def test_every_picture_without_words_is_the_same_in_each_folder(self):
        for name, (w, h), draw in gen.LANG_ICONS:
            drawn = draw(w, h).image().tobytes()
            for folder in gen.FOLDERS:
                with self.subTest(picture=name, folder=folder):
                    packed = Image.open(io.BytesIO(self.zip.read('LangPic/%s/%s' % (folder, name))))
                    packed.load()
                    self.assertEqual(packed.size, (w, h))
                    self.assertEqual(packed.convert('RGBA').tobytes(), drawn)


if __name__ == '__main__':
    unittest.main()
