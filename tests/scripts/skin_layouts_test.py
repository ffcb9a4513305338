#!/usr/bin/env python3
"""The skin's layouts as the UI kit lays them out, with the pictures the
generator draws for them and the words of each language: every picture has
the size of the control that shows it, every control lies inside its
window, and no picture says the words of a text beside it.

    skin_layouts_test.py [TestClass ...]
"""
import json
import os
import re
import sys
import unicodedata
import unittest
import xml.etree.ElementTree as ET

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir))
sys.path.insert(0, os.path.join(ROOT, 'scripts'))

import gen_skin_images as gen  # noqa: E402

SKIN = os.path.join(ROOT, 'skin')
VIEWS = os.path.join(ROOT, 'views')

# Controls that hold others, and how they place them.
LINEAR = {'VerticalLayout': 'v', 'HorizontalLayout': 'h'}
STACKED = {'Container', 'TabLayout'}
# Controls whose text the user types: they carry no words of the skin.
TYPED = {'Edit', 'RichEdit'}
LANG_PIC = re.compile(r"LangPic\\[A-Z]{2}\\([^'\"\s]+)")
ATTRIBUTE = re.compile(r'([\w]+)="([^"]*)"')
# How near two texts are to be read together, in pixels.
NEIGHBOURS = 16


def numbers(text, count):
    parts = [int(p) for p in text.split(',')] if text else []
    return (parts + [0] * count)[:count]


class Node:
    """One control of a layout and the rectangle the UI kit gives it."""

    def __init__(self, element, defaults, parent, pages=()):
        self.tag = element.tag
        self.attrs = dict(defaults.get(self.tag.lower(), {}))
        self.attrs.update(element.attrib)
        self.parent = parent
        self.name = self.attrs.get('name', '')
        self.rect = (0, 0, 0, 0)
        # The pages of the tab layouts it lies in: (tab layout, page).
        self.pages = pages
        self.visible = self.attrs.get('visible', 'true') != 'false' and (parent is None or parent.visible)
        self.children = []
        if self.tag in LINEAR or self.tag in STACKED:
            for i, child in enumerate(element):
                page = pages + ((id(self), i),) if self.tag == 'TabLayout' else pages
                self.children.append(Node(child, defaults, self, page))

    def number(self, key):
        return int(self.attrs.get(key, '0') or 0)

    @property
    def floating(self):
        return self.attrs.get('float', 'false') == 'true'

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()


def distribute(fixed, available):
    """Lengths of the children: the fixed ones as they are, the rest
    sharing what is left, as the UI kit's linear layouts do."""
    out = list(fixed)
    rest = max(0, available - sum(f for f in fixed if f > 0))
    left = sum(1 for f in fixed if f <= 0)
    for i, f in enumerate(fixed):
        if f > 0:
            continue
        out[i] = rest // left if left else 0
        rest -= out[i]
        left -= 1
    return out


def place(node, rect):
    node.rect = rect
    inset = numbers(node.attrs.get('inset', ''), 4)
    content = (rect[0] + inset[0], rect[1] + inset[1], rect[2] - inset[2], rect[3] - inset[3])
    shown = [c for c in node.children if c.attrs.get('visible', 'true') != 'false']
    flow = [c for c in shown if not c.floating]
    kind = LINEAR.get(node.tag)
    gap = node.number('childpadding')
    if kind:
        along, across = ('height', 'width') if kind == 'v' else ('width', 'height')
        start, end = (1, 3) if kind == 'v' else (0, 2)
        pads = [numbers(c.attrs.get('padding', ''), 4) for c in flow]
        used = sum(p[start] + p[end] for p in pads) + gap * max(0, len(flow) - 1)
        lengths = distribute([c.number(along) for c in flow], content[end] - content[start] - used)
        at = content[start]
        for child, pad, length in zip(flow, pads, lengths):
            other = child.number(across)
            if kind == 'v':
                w = other if other > 0 else content[2] - content[0] - pad[0] - pad[2]
                top = at + pad[1]
                place(child, (content[0] + pad[0], top, content[0] + pad[0] + w, top + length))
                at = top + length + pad[3] + gap
            else:
                h = other if other > 0 else content[3] - content[1] - pad[1] - pad[3]
                left = at + pad[0]
                place(child, (left, content[1] + pad[1], left + length, content[1] + pad[1] + h))
                at = left + length + pad[2] + gap
        node.needed = at - gap - content[start] if flow else 0
        node.room = content[end] - content[start]
    else:
        for child in flow:
            pad = numbers(child.attrs.get('padding', ''), 4)
            place(child, (content[0] + pad[0], content[1] + pad[1], content[2] - pad[2], content[3] - pad[3]))
    for child in shown:
        if child.floating:
            pos = numbers(child.attrs.get('pos', ''), 4)
            place(child, (rect[0] + pos[0], rect[1] + pos[1], rect[0] + pos[2], rect[1] + pos[3]))


class Layout:
    """A layout file laid out in its window."""

    def __init__(self, name):
        self.name = name
        tree = ET.parse(os.path.join(SKIN, name)).getroot()
        # A window the user sizes is laid out at its smallest.
        self.size = numbers(tree.attrib.get('size', tree.attrib.get('mininfo', '')), 2)
        defaults = {}
        for d in tree.findall('Default'):
            defaults[d.attrib['name'].lower()] = dict(ATTRIBUTE.findall(d.attrib.get('value', '')))
        roots = [e for e in tree if e.tag not in ('Font', 'Default', 'Image')]
        self.root = Node(roots[0], defaults, None) if roots and tree.tag == 'Window' else None
        if self.root:
            place(self.root, (0, 0, self.size[0], self.size[1]))
        self.code_pictures = code_pictures().get(name, {})
        # Font id to its size in pixels; the default one under None.
        self.fonts = {}
        for f in tree.findall('Font'):
            self.fonts[f.attrib['id']] = int(f.attrib['size'])
            if f.attrib.get('default') == 'true':
                self.fonts[None] = int(f.attrib['size'])

    def nodes(self):
        return list(self.root.walk()) if self.root else []

    def pictures(self, node):
        """The language pictures |node| shows: those of the layout and those
        the window's code sets."""
        found = []
        for value in node.attrs.values():
            found.extend(LANG_PIC.findall(value))
        found.extend(self.code_pictures.get(node.name, []))
        return list(dict.fromkeys(found))


def code_pictures():
    """Per layout file, the language pictures the code of its window sets,
    by control name (the tables handed to ApplyLangPictures)."""
    by_stem, skins = {}, {}
    entry = re.compile(r'\{L"([^"]*)",\s*L"([^"]+\.(?:png|jpg))",\s*(?:nullptr|L"([^"]+)")\}')
    for file in os.listdir(VIEWS):
        stem = re.split(r'[._]', file)[0]
        with open(os.path.join(VIEWS, file), encoding='utf-8') as f:
            text = f.read()
        skin = re.search(r'GetSkinFile\(\) override \{ return L"([^"]+)"', text)
        if skin:
            skins[stem] = skin.group(1)
        for control, picture, hot in entry.findall(text):
            pictures = by_stem.setdefault(stem, {}).setdefault(control, [])
            pictures.extend(p for p in (picture, hot) if p)
    return {skins[stem]: pictures for stem, pictures in by_stem.items() if stem in skins}


def layouts():
    return [Layout(name) for name in sorted(os.listdir(SKIN)) if name.endswith('.xml')]


LANG_FILES = {}


def language(folder):
    ident = gen.FOLDERS[folder]
    if ident not in LANG_FILES:
        with open(os.path.join(ROOT, 'lang', ident + '.json'), encoding='utf-8') as f:
            LANG_FILES[ident] = json.load(f)
    return LANG_FILES[ident]


def words(text):
    """|text| as read: letters, marks and digits, without case."""
    text = unicodedata.normalize('NFKC', text).casefold()
    return ''.join(ch for ch in text if unicodedata.category(ch)[0] in 'LMN')


class Shown:
    """A control that shows words: a label's text or a picture's."""

    def __init__(self, node, what, texts):
        self.node, self.what, self.texts = node, what, texts


def shown_words(layout):
    """Everything of |layout| that shows words, per folder."""
    out = []
    for node in layout.nodes():
        if not node.visible:
            continue
        # A button's pictures under the mouse say what its first one says.
        pictures = layout.pictures(node)[:1]
        for picture in pictures:
            if any(p[0] == picture for p in gen.LANG_PICS):
                out.append(Shown(node, 'picture ' + picture,
                                 {f: gen.text_of(picture, f) for f in gen.FOLDERS}))
        if node.tag in TYPED or node.tag in LINEAR or node.tag in STACKED:
            continue
        if pictures and 'text' not in node.attrs:
            continue
        texts = {}
        for folder in gen.FOLDERS:
            keyed = language(folder).get(node.name)
            texts[folder] = keyed if isinstance(keyed, str) else node.attrs.get('text', '')
        if any(texts.values()):
            out.append(Shown(node, 'text', texts))
    return out


def apart(a, b):
    """The gaps between two rectangles, across and down."""
    return (max(0, a[0] - b[2], b[0] - a[2]), max(0, a[1] - b[3], b[1] - a[3]))


def seen_together(a, b):
    """Whether no tab layout shows one of the two without the other."""
    pages_a, pages_b = dict(a.pages), dict(b.pages)
    return all(pages_b.get(tab, page) == page for tab, page in pages_a.items())


def beside(a, b):
    """Next to each other in one layout: nothing but empty space between."""
    if a.parent is not b.parent or a.parent is None:
        return False
    row = [c for c in a.parent.children if c.visible and not c.floating and (c.name or c.attrs.get('text'))]
    if a not in row or b not in row:
        return False
    return abs(row.index(a) - row.index(b)) == 1


class PictureSizeTest(unittest.TestCase):
    def test_every_picture_is_drawn_at_the_size_of_its_control(self):
        sizes = gen.picture_sizes()
        checked = 0
        for layout in layouts():
            for node in layout.nodes():
                for picture in layout.pictures(node):
                    with self.subTest(layout=layout.name, control=node.name, picture=picture):
                        self.assertIn(picture, sizes, 'the generator draws no %s' % picture)
                        rect = node.rect
                        self.assertEqual((rect[2] - rect[0], rect[3] - rect[1]), sizes[picture])
                        checked += 1
        self.assertGreater(checked, 60)

    def test_the_layouts_name_every_picture_the_code_sets(self):
        for layout in layouts():
            names = {n.name for n in layout.nodes()}
            for control in layout.code_pictures:
                with self.subTest(layout=layout.name, control=control):
                    self.assertIn(control, names)


class LayoutFitTest(unittest.TestCase):
    def test_every_control_lies_inside_its_window_and_its_layout(self):
        for layout in layouts():
            if not layout.root:
                continue
            for node in layout.nodes():
                if not node.visible or node.parent is None:
                    continue
                outer = node.parent.rect
                with self.subTest(layout=layout.name, control=node.name or node.tag, rect=node.rect):
                    r = node.rect
                    self.assertTrue(outer[0] <= r[0] <= r[2] <= outer[2] and outer[1] <= r[1] <= r[3] <= outer[3],
                                    'outside %s' % (outer,))
                    self.assertTrue(r[2] <= layout.size[0] and r[3] <= layout.size[1])

    def test_the_rows_of_each_layout_add_up_to_no_more_than_its_room(self):
        for layout in layouts():
            for node in layout.nodes():
                if node.visible and hasattr(node, 'room'):
                    with self.subTest(layout=layout.name, control=node.name or node.tag):
                        self.assertLessEqual(node.needed, node.room)

    def test_every_text_fits_its_control_in_every_language(self):
        # Measured in the font the language's pictures are set in, at the
        # size of the control's font.
        measured = 0
        for layout in layouts():
            for shown in shown_words(layout):
                node = shown.node
                if shown.what != 'text' or node.tag == 'Text' or not node.visible:
                    continue
                size = layout.fonts.get(node.attrs.get('font'), layout.fonts.get(None, 12))
                pad = numbers(node.attrs.get('textpadding', ''), 4)
                room = node.rect[2] - node.rect[0] - pad[0] - pad[2]
                for folder, text in shown.texts.items():
                    if not text:
                        continue
                    measured += 1
                    with self.subTest(layout=layout.name, control=node.name, folder=folder, text=text):
                        self.assertLessEqual(gen.text_width(folder, text, size), room)
        self.assertGreater(measured, 100)


class NeighbourWordsTest(unittest.TestCase):
    def test_no_picture_says_the_words_of_a_text_beside_it(self):
        pairs = 0
        for layout in layouts():
            shown = shown_words(layout)
            for i, a in enumerate(shown):
                for b in shown[i + 1:]:
                    if a.node is b.node:
                        continue
                    if not a.what.startswith('picture') and not b.what.startswith('picture'):
                        continue
                    if not seen_together(a.node, b.node):
                        continue
                    dx, dy = apart(a.node.rect, b.node.rect)
                    if dx > NEIGHBOURS or dy > NEIGHBOURS:
                        continue
                    pairs += 1
                    near = beside(a.node, b.node)
                    for folder in gen.FOLDERS:
                        wa, wb = words(a.texts[folder]), words(b.texts[folder])
                        if not wa or not wb:
                            continue
                        with self.subTest(layout=layout.name, a=a.node.name, b=b.node.name, folder=folder):
                            self.assertNotEqual(wa, wb, '%s and %s both say "%s"' %
                                                (a.what, b.what, a.texts[folder]))
                            if near:
                                self.assertFalse(wa in wb or wb in wa, '%s "%s" beside %s "%s"' %
                                                 (a.what, a.texts[folder], b.what, b.texts[folder]))
        self.assertGreater(pairs, 20)


if __name__ == '__main__':
    unittest.main()
