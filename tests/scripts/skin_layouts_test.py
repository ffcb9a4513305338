#!/usr/bin/env python3
"""The skin's layouts as the UI kit lays them out, with the pictures the
generator draws for them, the words of each language, and the texts and rows
the windows' code adds: every picture has the size of the control that shows
it, every control lies inside its window, every language's own words fit
their control, nothing says the words of a text or picture beside it, and
items look like what they do.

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
LINEAR = {'VerticalLayout': 'v', 'HorizontalLayout': 'h', 'TreeView': 'v'}
STACKED = {'Container', 'TabLayout'}
# Controls whose text the user types: they carry no words of the skin.
TYPED = {'Edit', 'RichEdit'}
LANG_PIC = re.compile(r"LangPic\\[A-Z]{2}\\([^'\"\s]+)")
ATTRIBUTE = re.compile(r'([\w]+)="([^"]*)"')
# How near two texts are to be read together, in pixels.
NEIGHBOURS = 16
# Neighbours whose words hold the other's on purpose: a check box's choice
# beside the action it qualifies.
QUALIFIED = {('login.xml', 'login/autologin', 'login/loginbtn')}
# A version number longer than those the build writes.
SAMPLE_VERSION = '10.10.10.1000'

# Texts the windows' code sets on controls of their layouts, besides those
# named after a language key and the {control, key} tables handed to
# ApplyLangTexts: per layout, control name to the keys or words one of which
# it shows at a time.
CODE_TEXTS = {
    'protect.xml': {
        'protect_lbl': ['protect/protect_switch_on', 'protect/protect_switch_off'],
        'tip_lbl': ['protect/districtdescript', 'protect/des_failed', 'protect/des_notime',
                    'protect/des_success'],
    },
    'favor.xml': {'favor_node': ['favor/folder']},
    'menu.xml': {
        'nickname_lbl': ['menu/login'],
        'version': ['=Local(%s)' % SAMPLE_VERSION],
        'version_latest': ['=Res(%s)' % SAMPLE_VERSION],
    },
}
# Containers whose children the code replaces while the window shows:
# (layout, container) to (source file, the attribute list's constant, the
# key of the text); the code adds the label and a button without words.
CODE_CONTENTS = {
    ('protect.xml', 'area_layout'): ('vnodelistwnd.cpp', 'kPromptAttributes', 'protect/districtselect'),
}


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
        for (layout, container), (source, constant, key) in CODE_CONTENTS.items():
            if layout != name:
                continue
            for element in tree.iter():
                if element.attrib.get('name') == container:
                    for child in list(element):
                        element.remove(child)
                    attrs = source_attributes(source, constant)
                    attrs['name'] = key
                    element.append(ET.Element('Label', attrs))
        self.root = Node(roots[0], defaults, None) if roots and tree.tag == 'Window' else None
        if self.root:
            place(self.root, (0, 0, self.size[0], self.size[1]))
        self.code_pictures = code_pictures().get(name, {})
        self.code_texts = code_texts().get(name, {})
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


def view_sources():
    """Per layout file, the text of the source files of its window."""
    by_stem, skins = {}, {}
    for file in sorted(os.listdir(VIEWS)):
        stem = re.split(r'[._]', file)[0]
        with open(os.path.join(VIEWS, file), encoding='utf-8') as f:
            text = f.read()
        by_stem[stem] = by_stem.get(stem, '') + text
        skin = re.search(r'GetSkinFile\(\) override \{ return L"([^"]+)"', text)
        if skin:
            skins[stem] = skin.group(1)
    return {skins[stem]: text for stem, text in by_stem.items() if stem in skins}


def code_pictures():
    """Per layout file, the language pictures the code of its window sets,
    by control name (the tables handed to ApplyLangPictures)."""
    entry = re.compile(r'\{L"([^"]*)",\s*L"([^"]+\.(?:png|jpg))",\s*(?:nullptr|L"([^"]+)")\}')
    out = {}
    for skin, text in view_sources().items():
        for control, picture, hot in entry.findall(text):
            pictures = out.setdefault(skin, {}).setdefault(control, [])
            pictures.extend(p for p in (picture, hot) if p)
    return out


def code_texts():
    """Per layout file, the texts the code of its window sets, by control
    name: the {control, key} tables handed to ApplyLangTexts, and CODE_TEXTS."""
    table = re.compile(r'ApplyLangTexts\([^{]*\{(.*?)\}\);', re.S)
    entry = re.compile(r'\{L"([^"]+)",\s*L"([^"]+)"\}')
    out = {}
    for skin, text in view_sources().items():
        for entries in table.findall(text):
            for control, key in entry.findall(entries):
                out.setdefault(skin, {}).setdefault(control, []).append(key)
    for skin, controls in CODE_TEXTS.items():
        for control, keys in controls.items():
            out.setdefault(skin, {}).setdefault(control, []).extend(keys)
    return out


def source_text(file):
    with open(os.path.join(VIEWS, file), encoding='utf-8') as f:
        return f.read()


def source_literal(file, marker):
    """The text of the wide string literals of views/|file| that hold
    |marker|, or that the constant named |marker| is set to."""
    text = source_text(file)
    constant = re.search(r'\b%s\[\]\s*=\s*((?:\s*L"(?:[^"\\]|\\.)*")+)' % re.escape(marker), text)
    if constant:
        pieces = constant.group(1)
    else:
        pieces = next(p for p in re.findall(r'((?:L"(?:[^"\\]|\\.)*"\s*)+)', text) if marker in p)
    return ''.join(re.findall(r'L"((?:[^"\\]|\\.)*)"', pieces)).replace('\\"', '"')


def source_attributes(file, marker):
    """The attribute list of views/|file| that holds |marker| (see
    source_literal), as a dictionary."""
    return dict(ATTRIBUTE.findall(source_literal(file, marker)))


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
    """Something of a control that shows words: a picture, or one of the
    texts its label may show (one |group| per control and kind)."""

    def __init__(self, node, what, texts, group):
        self.node, self.what, self.texts, self.group = node, what, texts, group


def folder_texts(value):
    """The words of a key, or of a literal ("=" and its words), per folder."""
    if value.startswith('='):
        return {folder: value[1:] for folder in gen.FOLDERS}
    texts = {}
    for folder in gen.FOLDERS:
        text = language(folder).get(value)
        texts[folder] = text if isinstance(text, str) else ''
    return texts


def shown_words(layout):
    """Everything of |layout| that shows words, per folder: its pictures and
    the texts of its labels, those the code sets included."""
    out = []
    for node in layout.nodes():
        if not node.visible:
            continue
        # A button's pictures under the mouse say what its first one says.
        pictures = [p for p in layout.pictures(node)[:1] if any(q[0] == p for q in gen.LANG_PICS)]
        for picture in pictures:
            out.append(Shown(node, 'picture ' + picture, {f: gen.text_of(picture, f) for f in gen.FOLDERS},
                             (id(node), 'picture')))
        if node.tag in TYPED or node.tag in LINEAR or node.tag in STACKED:
            continue
        if node.name in layout.code_texts:
            values = layout.code_texts[node.name]
        elif isinstance(language('CN').get(node.name), str) and not layout.pictures(node):
            # The dialogs give every control named after a language key that
            # shows no language picture the key's text.
            values = [node.name]
        else:
            values = ['=' + node.attrs.get('text', '')]
        for value in values:
            texts = folder_texts(value)
            if any(texts.values()):
                out.append(Shown(node, 'text', texts, (id(node), 'text')))
    return out


def han(text):
    return [ch for ch in text if unicodedata.name(ch, '').startswith('CJK UNIFIED')]


def apart(a, b):
    """The gaps between two rectangles, across and down."""
    return (max(0, a[0] - b[2], b[0] - a[2]), max(0, a[1] - b[3], b[1] - a[3]))


def seen_together(a, b):
    """Whether no tab layout shows one of the two without the other."""
    pages_a, pages_b = dict(a.pages), dict(b.pages)
    return all(pages_b.get(tab, page) == page for tab, page in pages_a.items())


def beside(a, b):
    """Next to each other in one layout, nothing but empty space between:
    the two controls, or the boxes that hold them, are neighbours in the
    row or column that holds both."""
    path_a, path_b = [], []
    node = a
    while node:
        path_a.append(node)
        node = node.parent
    node = b
    while node and node not in path_a:
        path_b.append(node)
        node = node.parent
    if node is None or node is a or not path_b:
        return False
    ca = path_a[path_a.index(node) - 1]
    cb = path_b[-1]
    row = [c for c in node.children if c.visible and not c.floating and
           (c.name or c.attrs.get('text') or c.children)]
    if ca not in row or cb not in row:
        return False
    return abs(row.index(ca) - row.index(cb)) == 1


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


def kit_scroll_bar_width():
    with open(os.path.join(ROOT, 'platform', 'duilib', 'uicontainer.cpp'), encoding='utf-8') as f:
        return int(re.search(r'kScrollBarWidth = (\d+);', f.read()).group(1))


def along(attrs):
    """Room a control of a row takes: its padding left and right and its width."""
    pad = numbers(attrs.get('padding', ''), 4)
    return pad[0] + int(attrs.get('width', '0')) + pad[2]


def greyed_items(skin):
    """The controls the code of the window of the layout |skin| greys (its
    kGreyedItems)."""
    table = re.search(r'kGreyedItems\[\] = \{(.*?)\};', view_sources().get(skin, ''), re.S)
    return set(re.findall(r'L"([^"]+)"', table.group(1))) if table else set()


class ItemStateTest(unittest.TestCase):
    """Items look like what they do: the main menu's buttons either do
    something or are greyed, and so is every item whose picture is drawn
    grey."""

    def test_every_menu_button_does_something_or_is_greyed(self):
        layout = Layout('menu.xml')
        source = source_text('menuwnd.cpp')
        table = re.search(r'kItems\[\] = \{(.*?)\};', source, re.S).group(1)
        handled = set(re.findall(r'\{L"([^"]+)",', table))
        greyed = greyed_items('menu.xml')
        for node in layout.nodes():
            if node.tag != 'Button' or node.attrs.get('enabled') == 'false':
                continue
            with self.subTest(button=node.name):
                self.assertTrue((node.name in handled) != (node.name in greyed),
                                'handled' if node.name in handled else 'does nothing and is not greyed')

    def test_a_picture_drawn_grey_goes_with_a_greyed_item(self):
        checked = 0
        for layout in layouts():
            greyed = greyed_items(layout.name)
            for node in layout.nodes():
                for picture in layout.pictures(node)[:1]:
                    if '_disable' not in picture:
                        continue
                    checked += 1
                    with self.subTest(layout=layout.name, control=node.name, picture=picture):
                        self.assertTrue(node.attrs.get('enabled') == 'false' or node.name in greyed)
        self.assertGreater(checked, 0)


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
                if shown.what != 'text':
                    continue
                size = layout.fonts.get(node.attrs.get('font'), layout.fonts.get(None, 12))
                pad = numbers(node.attrs.get('textpadding', ''), 4)
                room = node.rect[2] - node.rect[0] - pad[0] - pad[2]
                for folder, text in shown.texts.items():
                    if not text:
                        continue
                    measured += 1
                    with self.subTest(layout=layout.name, control=node.name, folder=folder, text=text):
                        if folder != 'CN':
                            self.assertEqual([], han(text), 'Chinese words in another language')
                        # Texts of several lines wrap; the others are one line.
                        if node.tag != 'Text':
                            self.assertLessEqual(gen.text_width(folder, text, size), room)
        self.assertGreater(measured, 100)

    # The rows the windows' code builds: each language's words within their
    # controls, and the controls within their rows.

    def check_row(self, where, room, parts, size):
        """|parts|: (attribute list, per folder the texts it may show)."""
        self.assertLessEqual(sum(along(attrs) for attrs, _ in parts), room, where)
        for attrs, texts in parts:
            for folder, text in texts.items():
                if not text:
                    continue
                with self.subTest(where=where, control=attrs.get('name'), folder=folder, text=text):
                    self.assertEqual([], han(text) if folder != 'CN' else [])
                    self.assertLessEqual(gen.text_width(folder, text, size), int(attrs['width']))

    def keys(self, *keys):
        """Per folder, each key's text in turn."""
        return [folder_texts(key) for key in keys]

    def test_the_download_rows_fit_in_every_language(self):
        layout = Layout('download.xml')
        size = layout.fonts[None]
        source = 'downloadwnd.cpp'
        listed = next(n for n in layout.nodes() if n.name == 'download_list')
        icon = source_attributes(source, 'padding=\\"7,26')
        divider = source_attributes(source, 'width=\\"1\\" padding')
        details = listed.rect[2] - listed.rect[0] - kit_scroll_bar_width() - along(icon) - along(divider)
        pause = source_attributes(source, 'name=\\"dlpause_btn\\"')
        cancel = source_attributes(source, 'name=\\"dlcancel_btn\\"')
        show = source_attributes(source, 'name=\\"dlopendir_btn\\"')
        run = source_attributes(source, 'name=\\"dlexecfile_btn\\"')
        remove = source_attributes(source, 'name=\\"dldelfile_btn\\"')
        spaces = [{'width': w} for w in re.findall(r'Make<CControlUI>\(L"width=\\"(\d+)\\""\)',
                                                   source_text(source))]
        self.assertEqual(2, len(spaces))
        for texts in self.keys('download/pause', 'download/continue'):
            self.check_row('running row', details, [(pause, texts), (cancel, folder_texts('download/cancel'))], size)
        self.check_row('finished row', details,
                       [(show, folder_texts('download/showfile')), (spaces[0], {}),
                        (run, folder_texts('download/execfile')), (spaces[1], {}),
                        (remove, folder_texts('download/delfile'))], size)
        # The status line at its longest: sizes of four digits and a paused
        # download.
        figure = '1,023.99 MB'
        for folder in gen.FOLDERS:
            status = '%s/s - %s\uFF0C%s %s%s' % (figure, figure, language(folder)['download/total'], figure,
                                                language(folder)['download/stopstatus'])
            with self.subTest(where='status line', folder=folder, text=status):
                self.assertLessEqual(gen.text_width(folder, status, size), details)

    def test_the_node_rows_fit_through_their_words_in_every_language(self):
        layout = Layout('vnodelist.xml')
        source = source_text('vnodelistwnd.cpp')
        room = layout.size[0]
        spaces = [int(w) for w in re.findall(r'Spacer\((\d+)\)', source)]
        column = int(re.search(r'column->SetFixedWidth\((\d+)\)', source).group(1))
        area_name = int(re.search(r'kAreaNameWidth = (\d+);', source).group(1))
        figure = source_attributes('vnodelistwnd.cpp', 'kFigureAttributes')
        size = layout.fonts[figure['font']]
        self.assertEqual(3, len(spaces))
        canuse = {f: t + '99' for f, t in folder_texts('protect/canuse').items()}
        ping = {f: 'Ping\uFF1A999ms' for f in gen.FOLDERS}
        # The country's name takes what is left; an area's name its width.
        for what, name, texts in (('country row', 0, canuse), ('area row', area_name, ping)):
            start = spaces[0] + column + spaces[1] + name + spaces[2]
            for folder, text in texts.items():
                with self.subTest(row=what, folder=folder, text=text):
                    width = gen.text_width(folder, text, size)
                    self.assertLessEqual(width, int(figure['width']))
                    if name:
                        # Its words end within the row.
                        self.assertLessEqual(start + width, room)
                    else:
                        self.assertLessEqual(start + int(figure['width']), room)


class NeighbourWordsTest(unittest.TestCase):
    def test_pictures_take_their_words_from_keys_that_name_no_control(self):
        # So that a picture and a text cannot call one thing by two names,
        # and no dialog writes a key's text over a picture: a key of a
        # picture's words names no control that shows (a hidden label may
        # keep a text its window sets elsewhere).
        names = {node.name for layout in layouts() for node in layout.nodes() if node.visible}
        for name, _, _, _, cells in gen.LANG_PICS:
            for folder, cell in cells.items():
                with self.subTest(picture=name, folder=folder):
                    if isinstance(cell, gen.Key):
                        self.assertNotIn(cell.key, names)
                    else:
                        self.assertEqual(gen.BRAND, cell)

    def test_nothing_says_the_words_of_a_text_or_picture_beside_it(self):
        pairs = 0
        for layout in layouts():
            shown = shown_words(layout)
            for i, a in enumerate(shown):
                for b in shown[i + 1:]:
                    # The texts one label shows in turn are never seen together.
                    if a.group == b.group:
                        continue
                    if not seen_together(a.node, b.node):
                        continue
                    dx, dy = apart(a.node.rect, b.node.rect)
                    if dx > NEIGHBOURS or dy > NEIGHBOURS:
                        continue
                    pairs += 1
                    # A picture and a text on one control are read as one.
                    near = (a.node is b.node or beside(a.node, b.node)) and \
                        (layout.name, a.node.name, b.node.name) not in QUALIFIED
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
