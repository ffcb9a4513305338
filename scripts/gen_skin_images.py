#!/usr/bin/env python3
"""Draws the skin's pictures: tab backgrounds, toolbar icons, flags, dialog
parts and the per-language text pictures. Shapes are drawn on the canvas
below, sub-sampled; the words of the text pictures are set by Pillow with
FreeType in a Debian font for each language (FONTS). The output is the same
on every run for the same fonts.

    gen_skin_images.py OUT_DIR      writes OUT_DIR/<folder>/<name>.png ...
    gen_skin_images.py --ico PATH   writes the blank favicon
    gen_skin_images.py --fonts      lists the font files the words are set in

Exits with 1, saying why, when Pillow, its FreeType or text layout support,
a font, or a language text is missing, or when a text does not fit its
picture at the smallest size.
"""
import io
import json
import math
import os
import struct
import sys
import unicodedata

try:
    from PIL import Image, ImageDraw, ImageFont, features
except ImportError:
    sys.stderr.write('gen_skin_images.py: Pillow is missing (Debian package python3-pil)\n')
    sys.exit(1)


class SkinError(Exception):
    """Something the pictures cannot be drawn without; the build stops."""


# ---------------------------------------------------------------- canvas


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, c, cover=1.0):
        if x < 0 or y < 0 or x >= self.w or y >= self.h or cover <= 0:
            return
        r, g, b, a = c
        a = a / 255.0 * min(cover, 1.0)
        d = self.px[y * self.w + x]
        da = d[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i, s in enumerate((r, g, b)):
            d[i] = int(round((s * a + d[i] * da * (1 - a)) / oa))
        d[3] = int(round(oa * 255))

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                self.blend(x, y, c)

    def shape(self, inside, c, ss=3):
        """Fills every pixel by the share of its sub-samples inside()."""
        for y in range(self.h):
            for x in range(self.w):
                n = 0
                for j in range(ss):
                    for i in range(ss):
                        if inside(x + (i + 0.5) / ss, y + (j + 0.5) / ss):
                            n += 1
                if n:
                    self.blend(x, y, c, n / float(ss * ss))

    def circle(self, cx, cy, r, c):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c)

    def ring(self, cx, cy, r, width, c, gap=None):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if not (r - width <= d <= r):
                return False
            if gap:
                ang = math.degrees(math.atan2(y - cy, x - cx)) % 360
                return not (gap[0] <= ang <= gap[1])
            return True
        self.shape(inside, c)

    def poly(self, pts, c):
        def inside(x, y):
            hit = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.shape(inside, c)

    def line(self, x0, y0, x1, y1, width, c):
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            L = dx * dx + dy * dy
            t = 0 if L == 0 else max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / L))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2.0
        self.shape(inside, c)

    def rounded(self, x0, y0, x1, y1, r, c):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, c)

    def text(self, s, x, y, c, scale=1):
        for ch in s.upper():
            rows = FONT.get(ch)
            if rows is None:
                x += 4 * scale
                continue
            for j, row in enumerate(rows):
                for i, bit in enumerate(row):
                    if bit == '#':
                        self.rect(x + i * scale, y + j * scale, x + (i + 1) * scale, y + (j + 1) * scale, c)
            x += 6 * scale
        return x

    def image(self):
        data = bytearray()
        for p in self.px:
            data.extend(p)
        return Image.frombytes('RGBA', (self.w, self.h), bytes(data))


def encode(picture):
    """PNG bytes of a canvas or a Pillow image."""
    img = picture.image() if isinstance(picture, Canvas) else picture
    out = io.BytesIO()
    img.save(out, 'PNG', compress_level=9)
    return out.getvalue()


# The 5x7 capitals of the developer badge on the toolbar logo.
FONT = {}
_GLYPHS = """
D ####. #...# #...# #...# #...# #...# ####.
E ##### #.... #.... ####. #.... #.... #####
V #...# #...# #...# #...# #...# .#.#. ..#..
"""
for _line in _GLYPHS.strip().splitlines():
    _parts = _line.split()
    FONT[_parts[0]] = _parts[1:]

# ---------------------------------------------------------------- colours

BLUE = (0x3F, 0x70, 0xD8, 255)
DARK = (0x50, 0x50, 0x50, 255)
GREY = (0x9A, 0x9A, 0x9A, 255)
LIGHT = (0xE4, 0xE4, 0xE4, 255)
WHITE = (255, 255, 255, 255)
RED = (0xE0, 0x30, 0x30, 255)
GREEN = (0x2E, 0xA0, 0x4A, 255)
YELLOW = (0xFF, 0xD0, 0x30, 255)
ORANGE = (0xF5, 0x8A, 0x1F, 255)

OUT = {}


def save(path, picture):
    OUT[path] = encode(picture)

# ---------------------------------------------------------------- pieces


def tab_bg(fill, border):
    # As wide as a tab, so that the slanted sides are not stretched.
    w = 220
    c = Canvas(w, 32)
    c.poly([(0, 32), (8, 1), (w - 8, 1), (w, 32)], border)
    c.poly([(1.3, 32), (8.8, 2), (w - 8.8, 2), (w - 1.3, 32)], fill)
    return c


def globe(size, col):
    c = Canvas(size, size)
    r = size / 2.0 - 0.5
    m = size / 2.0
    c.ring(m, m, r, 1.3, col)
    c.shape(lambda x, y: abs(x - m) <= 0.6 and abs(y - m) <= r, col)
    c.shape(lambda x, y: abs(y - m) <= 0.6 and abs(x - m) <= r, col)
    c.shape(lambda x, y: abs(((x - m) / (r * 0.5)) ** 2 + ((y - m) / r) ** 2 - 1) < 0.25, col)
    return c


def cross(size, col, width=1.8, bg=None):
    c = Canvas(size, size)
    if bg:
        c.circle(size / 2.0, size / 2.0, size / 2.0 - 0.5, bg)
    k = size * 0.3
    c.line(k, k, size - k, size - k, width, col)
    c.line(size - k, k, k, size - k, width, col)
    return c


def arrow(size, col, left=True):
    c = Canvas(size, size)
    m = size / 2.0
    if left:
        c.poly([(4, m), (m + 1, 5), (m + 1, size - 5)], col)
        c.rect(m, m - 2, size - 5, m + 2, col)
    else:
        c.poly([(size - 4, m), (m - 1, 5), (m - 1, size - 5)], col)
        c.rect(5, m - 2, m, m + 2, col)
    return c


def house(size, col):
    c = Canvas(size, size)
    s = size / 24.0
    c.poly([(3 * s, 12 * s), (12 * s, 3 * s), (21 * s, 12 * s)], col)
    c.rect(6 * s, 12 * s, 18 * s, 21 * s, col)
    c.rect(10 * s, 15 * s, 14 * s, 21 * s, (255, 255, 255, 255))
    return c


def star(size, col, outline_only=False):
    c = Canvas(size, size)
    m = size / 2.0
    pts = []
    for i in range(10):
        r = (size / 2.0 - 2) if i % 2 == 0 else (size / 5.0)
        a = math.radians(-90 + i * 36)
        pts.append((m + r * math.cos(a), m + 1 + r * math.sin(a)))
    c.poly(pts, col)
    if outline_only:
        inner = [(m + (x - m) * 0.6, m + 1 + (y - m - 1) * 0.6) for x, y in pts]
        c2 = Canvas(size, size)
        c2.poly(inner, (255, 255, 255, 255))
        for i, p in enumerate(c2.px):
            if p[3]:
                c.px[i] = [255, 255, 255, 0] if p[3] > 200 else c.px[i]
    return c


def shield(size, fill, mark=None):
    c = Canvas(size, size)
    s = size / 24.0
    c.poly([(12 * s, 2 * s), (21 * s, 5 * s), (20 * s, 13 * s), (12 * s, 22 * s), (4 * s, 13 * s), (3 * s, 5 * s)], fill)
    if mark:
        c.line(8 * s, 12 * s, 11 * s, 15 * s, 2.2 * s, mark)
        c.line(11 * s, 15 * s, 17 * s, 8 * s, 2.2 * s, mark)
    return c


def lock(size, col):
    c = Canvas(size, size)
    s = size / 16.0
    c.ring(8 * s, 6.5 * s, 4 * s, 1.6 * s, col, gap=(0, 180))
    c.rect(4 * s, 6.5 * s, 5.6 * s, 8 * s, col)
    c.rect(10.4 * s, 6.5 * s, 12 * s, 8 * s, col)
    c.rounded(3 * s, 7.5 * s, 13 * s, 15 * s, 1.5 * s, col)
    return c


def flag(name, w, h):
    c = Canvas(w, h)
    if name == 'CN':
        c.rect(0, 0, w, h, (0xDE, 0x29, 0x10, 255))
        big = star(int(h * 0.5), YELLOW)
        paste(c, big, int(w * 0.08), int(h * 0.1))
        for dx, dy in ((0.33, 0.08), (0.4, 0.22), (0.4, 0.4), (0.33, 0.54)):
            paste(c, star(max(4, int(h * 0.18)), YELLOW), int(w * dx), int(h * dy))
    elif name == 'US':
        for i in range(13):
            c.rect(0, h * i / 13.0, w, h * (i + 1) / 13.0, RED if i % 2 == 0 else WHITE)
        c.rect(0, 0, w * 0.42, h * 7 / 13.0, (0x3C, 0x3B, 0x6E, 255))
        for j in range(4):
            for i in range(5):
                c.circle(w * 0.42 * (i + 0.5) / 5, h * 7 / 13.0 * (j + 0.5) / 4, max(0.7, h / 40.0), WHITE)
    elif name == 'KR':
        c.rect(0, 0, w, h, WHITE)
        m, r = (w / 2.0, h / 2.0), h * 0.25
        c.shape(lambda x, y: (x - m[0]) ** 2 + (y - m[1]) ** 2 <= r * r and y < m[1], (0xCD, 0x2E, 0x3A, 255))
        c.shape(lambda x, y: (x - m[0]) ** 2 + (y - m[1]) ** 2 <= r * r and y >= m[1], (0x00, 0x47, 0xA0, 255))
        for x0, y0 in ((0.12, 0.15), (0.78, 0.15), (0.12, 0.7), (0.78, 0.7)):
            for k in range(3):
                c.rect(w * x0, h * (y0 + k * 0.05), w * (x0 + 0.1), h * (y0 + k * 0.05 + 0.03), (0, 0, 0, 255))
    elif name == 'JP':
        c.rect(0, 0, w, h, WHITE)
        c.circle(w / 2.0, h / 2.0, h * 0.3, (0xBC, 0x00, 0x2D, 255))
    elif name == 'TH':
        bands = [RED, WHITE, (0x2D, 0x2A, 0x4A, 255), (0x2D, 0x2A, 0x4A, 255), WHITE, RED]
        for i, col in enumerate(bands):
            c.rect(0, h * i / 6.0, w, h * (i + 1) / 6.0, col)
    elif name == 'VN':
        c.rect(0, 0, w, h, (0xDA, 0x25, 0x1D, 255))
        paste(c, star(int(h * 0.7), YELLOW), int(w / 2.0 - h * 0.35), int(h * 0.13))
    elif name == 'HK':
        c.rect(0, 0, w, h, (0xDE, 0x29, 0x10, 255))
        for k in range(5):
            a = math.radians(-90 + k * 72)
            c.circle(w / 2.0 + h * 0.18 * math.cos(a), h / 2.0 + h * 0.18 * math.sin(a), h * 0.12, WHITE)
    elif name == 'ID':
        c.rect(0, 0, w, h / 2.0, RED)
        c.rect(0, h / 2.0, w, h, WHITE)
    frame(c, (0, 0, 0, 60))
    return c


def outline(c, x0, y0, x1, y1, col, t=1.4):
    c.rect(x0, y0, x1, y0 + t, col)
    c.rect(x0, y1 - t, x1, y1, col)
    c.rect(x0, y0, x0 + t, y1, col)
    c.rect(x1 - t, y0, x1, y1, col)


def frame(c, col):
    c.rect(0, 0, c.w, 1, col)
    c.rect(0, c.h - 1, c.w, c.h, col)
    c.rect(0, 1, 1, c.h - 1, col)
    c.rect(c.w - 1, 1, c.w, c.h - 1, col)


def paste(dst, src, ox, oy):
    for y in range(src.h):
        for x in range(src.w):
            p = src.px[y * src.w + x]
            if p[3]:
                dst.blend(ox + x, oy + y, tuple(p))


def engine_icon(name, size):
    c = Canvas(size, size)
    m = size / 2.0
    r = m - 0.5
    if name == 'baidu':
        c.circle(m, m, r, (0x29, 0x32, 0xE1, 255))
        for dx, dy in ((-0.35, -0.25), (-0.12, -0.42), (0.12, -0.42), (0.35, -0.25)):
            c.circle(m + dx * r, m + dy * r, r * 0.14, WHITE)
        c.circle(m, m + 0.2 * r, r * 0.33, WHITE)
    elif name == '360':
        c.circle(m, m, r, (0x19, 0xB9, 0x55, 255))
        c.ring(m, m, r * 0.7, r * 0.22, WHITE, gap=(300, 340))
    elif name == 'sogou':
        c.circle(m, m, r, ORANGE)
        c.ring(m, m - r * 0.22, r * 0.32, r * 0.16, WHITE, gap=(0, 60))
        c.ring(m, m + r * 0.22, r * 0.32, r * 0.16, WHITE, gap=(180, 240))
    else:
        c.circle(m, m, r, WHITE)
        for gap, col in (((0, 90), (0xEA, 0x43, 0x35, 255)), ((90, 180), (0xFB, 0xBC, 0x05, 255)),
                         ((180, 270), (0x34, 0xA8, 0x53, 255)), ((270, 360), (0x42, 0x85, 0xF4, 255))):
            c.shape(lambda x, y, g=gap: r * 0.45 <= math.hypot(x - m, y - m) <= r * 0.8 and
                    g[0] <= math.degrees(math.atan2(y - m, x - m)) % 360 < g[1] and
                    not (x > m and abs(y - m) < r * 0.12 and math.degrees(math.atan2(y - m, x - m)) % 360 > 315), col)
        c.rect(m, m - r * 0.1, m + r * 0.8, m + r * 0.1, (0x42, 0x85, 0xF4, 255))
    return c


# ---------------------------------------------------------------- the skin


def tabbar():
    save('Tabbar/normal_bg.png', tab_bg((0xDA, 0xDD, 0xE2, 255), (0xB8, 0xBC, 0xC4, 255)))
    save('Tabbar/hot_bg.png', tab_bg((0xEA, 0xEC, 0xF0, 255), (0xB8, 0xBC, 0xC4, 255)))
    save('Tabbar/selected_bg.png', tab_bg((0x3F, 0x70, 0xD8, 255), (0x2F, 0x58, 0xB0, 255)))
    save('Tabbar/favicon_tab.png', globe(16, GREY))
    save('Tabbar/favicon_selectedtab.png', globe(16, WHITE))
    save('Tabbar/favicon_newtab.png', globe(16, BLUE))
    save('Tabbar/tab_close.png', cross(16, (0x70, 0x70, 0x70, 255)))
    save('Tabbar/tab_close_hover.png', cross(16, WHITE, bg=RED))
    save('Tabbar/selectedtab_close.png', cross(16, WHITE))
    add = Canvas(28, 28)
    add.rounded(2, 4, 26, 24, 4, (0xDA, 0xDD, 0xE2, 255))
    add.rect(13, 8, 15, 20, DARK)
    add.rect(8, 13, 20, 15, DARK)
    save('Tabbar/tab_add.png', add)
    hot = Canvas(28, 28)
    hot.rounded(2, 4, 26, 24, 4, (0xC4, 0xCA, 0xD4, 255))
    hot.rect(13, 8, 15, 20, BLUE)
    hot.rect(8, 13, 20, 15, BLUE)
    save('Tabbar/tab_add_hover.png', hot)


def toolbar():
    for name, col in (('', DARK), ('_hover', BLUE), ('_disable', (0xC0, 0xC0, 0xC0, 255))):
        save('Toolbar/back%s.png' % name, arrow(24, col, True))
        save('Toolbar/forward%s.png' % name, arrow(24, col, False))
        r = Canvas(24, 24)
        r.ring(12, 12, 8, 2.2, col, gap=(300, 360))
        r.poly([(20.5, 5), (21, 12), (14.5, 10)], col)
        save('Toolbar/refresh%s.png' % name, r)
        save('Toolbar/stop%s.png' % name, cross(24, col, 2.4))
        save('Toolbar/home%s.png' % name, house(24, col))
        save('Toolbar/download%s.png' % name, download_icon(col))
        save('Toolbar/empty%s.png' % name, broom_icon(col))
        save('Toolbar/menu%s.png' % name, menu_icon(col))
    save('Toolbar/favor_normal.png', star(20, (0xA0, 0xA0, 0xA0, 255), outline_only=True))
    save('Toolbar/favor_hover.png', star(20, BLUE, outline_only=True))
    save('Toolbar/favor_selected.png', star(20, YELLOW))
    save('Toolbar/https.png', lock(16, GREEN))
    save('Toolbar/protect_icon.png', shield(16, GREEN, WHITE))
    save('Toolbar/btn_on.png', shield(24, GREEN, WHITE))
    save('Toolbar/btn_off.png', shield(24, (0xA8, 0xA8, 0xA8, 255), WHITE))
    s = Canvas(20, 20)
    s.ring(8, 8, 6.5, 2, WHITE)
    s.line(12.5, 12.5, 18, 18, 2.6, WHITE)
    save('Toolbar/search.png', s)
    dd = Canvas(10, 22)
    dd.poly([(1, 9), (9, 9), (5, 14)], DARK)
    save('Toolbar/se_arrow.png', dd)
    for e in ('baidu', '360', 'sogou', 'google'):
        save('Toolbar/%s_22px.png' % e, engine_icon(e, 22))
    folder = Canvas(16, 12)
    folder.rounded(0, 0, 7, 4, 1, (0xE8, 0xB0, 0x30, 255))
    folder.rounded(0, 2, 16, 12, 1.2, YELLOW)
    save('Toolbar/bookmark_folder.png', folder)
    t = Canvas(16, 16)
    t.line(3, 8, 7, 12, 2.2, GREEN)
    t.line(7, 12, 13, 4, 2.2, GREEN)
    save('Toolbar/tick.png', t)
    bar = Canvas(8, 31)
    for y in range(31):
        v = 250 - y // 4
        bar.rect(0, y, 8, y + 1, (v, v, v + 3 if v < 253 else 255, 255))
    bar.rect(0, 30, 8, 31, (0xD8, 0xD8, 0xD8, 255))
    save('Toolbar/favorbar_bg.png', bar)
    for name, label in (('logo', None), ('logo_dev', 'DEV')):
        c = Canvas(30, 30)
        c.circle(15, 15, 13.5, BLUE)
        c.poly([(8, 8), (12, 8), (15, 18), (18, 8), (22, 8), (16.5, 23), (13.5, 23)], WHITE)
        if label:
            c.rounded(6, 20, 24, 29, 2, RED)
            c.text(label, 7, 21, WHITE, 1)
        save('Toolbar/%s.png' % name, c)
    addr = Canvas(20, 30)
    addr.rounded(0, 0, 20, 30, 4, (0xC8, 0xCC, 0xD4, 255))
    addr.rounded(1, 1, 19, 29, 3.5, WHITE)
    save('Toolbar/address_bg.png', addr)
    for name, glyph in (('min', 'min'), ('max', 'max'), ('restore', 'restore'), ('close', 'close')):
        for state, bg, fg in (('', None, DARK), ('_hover', (0xD8, 0xDC, 0xE4, 255), DARK)):
            c = Canvas(30, 26)
            if bg:
                c.rect(0, 0, 30, 26, RED if name == 'close' else bg)
                fg = WHITE if name == 'close' else fg
            if glyph == 'min':
                c.rect(10, 13, 20, 14.5, fg)
            elif glyph == 'max':
                outline(c, 10, 8, 20, 18, fg)
            elif glyph == 'restore':
                outline(c, 12, 7, 21, 15, fg)
                c.rect(9, 10, 18, 18, bg if bg else (0xF2, 0xF4, 0xF8, 255))
                outline(c, 9, 10, 18, 18, fg)
            else:
                c.line(10, 8, 20, 18, 1.5, fg)
                c.line(20, 8, 10, 18, 1.5, fg)
            save('Toolbar/%s%s.png' % (name, state), c)


def download_icon(col):
    c = Canvas(24, 24)
    c.rect(10.5, 3, 13.5, 13, col)
    c.poly([(6, 11), (18, 11), (12, 17)], col)
    c.rect(4, 19, 20, 21, col)
    return c


def broom_icon(col):
    c = Canvas(24, 24)
    c.rect(8, 5, 16, 7, col)
    c.rect(10, 3, 14, 5, col)
    c.poly([(6, 8), (18, 8), (17, 21), (7, 21)], col)
    for x in (10, 12, 14):
        c.rect(x - 0.5, 10, x + 0.5, 19, WHITE)
    return c


def menu_icon(col):
    c = Canvas(24, 24)
    for y in (6, 11, 16):
        c.rect(5, y, 19, y + 2, col)
    return c


def dialog():
    bk = Canvas(40, 40)
    bk.rounded(0, 0, 40, 40, 5, (0xC8, 0xC8, 0xC8, 255))
    bk.rounded(1, 1, 39, 39, 4.5, WHITE)
    save('Dialog/menu_bk.png', bk)
    a = Canvas(5, 8)
    a.poly([(0, 0), (5, 4), (0, 8)], DARK)
    save('Dialog/right_arrow.png', a)
    save('Dialog/house.png', house(25, BLUE))
    p = Canvas(20, 4)
    p.rect(0, 0, 20, 4, BLUE)
    save('Dialog/progress_fore.png', p)
    for name, col in (('menu_user', BLUE), ('menu_user_disable', (0xB8, 0xB8, 0xB8, 255))):
        c = Canvas(48, 48)
        c.circle(24, 24, 23.5, (0xEE, 0xF1, 0xF6, 255))
        c.circle(24, 18, 8, col)
        c.shape(lambda x, y: (x - 24) ** 2 / 196.0 + (y - 40) ** 2 / 121.0 <= 1 and y < 44, col)
        save('Dialog/%s.png' % name, c)
    for e in ('baidu', '360', 'sogou', 'google'):
        save('Dialog/%s_50px.png' % e, engine_icon(e, 50))
    for code in ('CN', 'US', 'KR', 'JP'):
        save('Dialog/%s.png' % code, flag(code, 25, 17))
    bg = Canvas(8, 8, (0xF7, 0xF8, 0xFA, 255))
    frame(bg, (0xC8, 0xC8, 0xC8, 255))
    save('Dialog/dialog_bg.png', bg)
    btn = Canvas(20, 30)
    btn.rounded(0, 0, 20, 30, 4, BLUE)
    save('Dialog/button_bg.png', btn)
    btn = Canvas(20, 30)
    btn.rounded(0, 0, 20, 30, 4, (0x2F, 0x58, 0xB0, 255))
    save('Dialog/button_hover.png', btn)
    chk = Canvas(16, 16)
    chk.rounded(1, 1, 15, 15, 2, (0x9A, 0x9A, 0x9A, 255))
    chk.rounded(2, 2, 14, 14, 1.5, WHITE)
    save('Dialog/check_off.png', chk)
    chk2 = Canvas(16, 16)
    chk2.rounded(1, 1, 15, 15, 2, BLUE)
    chk2.line(4, 8, 7, 11, 2, WHITE)
    chk2.line(7, 11, 12, 5, 2, WHITE)
    save('Dialog/check_on.png', chk2)
    chk3 = Canvas(16, 16)
    chk3.rounded(1, 1, 15, 15, 2, (0xC8, 0xC8, 0xC8, 255))
    chk3.rounded(2, 2, 14, 14, 1.5, (0xEE, 0xEE, 0xEE, 255))
    save('Dialog/check_disabled.png', chk3)


LANG_FLAGS = {'china': 'CN', 'usa': 'US', 'thailand': 'TH', 'vietnam': 'VN', 'hongkong': 'HK',
              'indonesia': 'ID', 'japan': 'JP', 'korea': 'KR'}


def language():
    for lang, code in LANG_FLAGS.items():
        save('Language/flag_%s.png' % lang, flag(code, 18, 18))


# ---------------------------------------------------------------- text pictures

# The language file (lang/<id>.json) of each picture folder.
FOLDERS = {'CN': 'china', 'TH': 'thailand', 'EN': 'usa', 'VN': 'vietnam'}
LANG_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, 'lang')

# The font each folder's words are set in: file, face in the file, the Debian
# package that ships the file (as `dpkg -S FILE` names it), and the language
# the text is shaped for.
FONTS = {
    'CN': ('/usr/share/fonts/truetype/wqy/wqy-microhei.ttc', 0, 'fonts-wqy-microhei', 'zh-Hans'),
    'TH': ('/usr/share/fonts/truetype/tlwg/Loma.ttf', 0, 'fonts-tlwg-loma-ttf', 'th'),
    'EN': ('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 0, 'fonts-dejavu-core', 'en'),
    'VN': ('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 0, 'fonts-dejavu-core', 'vi'),
}
# No text is set smaller than this many pixels.
MIN_PX = 10
# The product's name, the same in every language.
BRAND = 'VEXLO'


class Key:
    """A cell whose text is the value of |key| in the folder's language file."""

    def __init__(self, key):
        self.key = key


def each(cn, th, en, vn):
    return {'CN': cn, 'TH': th, 'EN': en, 'VN': vn}


def keyed(key):
    return each(Key(key), Key(key), Key(key), Key(key))


# Every picture that carries text: name, size (that of the control showing
# it), kind, the largest size of its text in pixels, and what it says in
# each folder's language: the text of a key of the language files that names
# no control, so that the dialogs give no picture a text of its own, or the
# brand alone. A picture beside a label says what the label does not.
LANG_PICS = [
    # The downloads window.
    ('dl_title.png', (120, 24), 'title', 16, keyed('mainwnd/tooltip/download')),
    ('dl_01.png', (150, 20), 'label', 12, keyed('langpic/deletefiles')),
    ('dl_btn01.png', (80, 26), 'button', 13, keyed('langpic/clearlist')),
    ('dl_btn01_hover.png', (80, 26), 'button_hot', 13, keyed('langpic/clearlist')),
    # The login and registration window.
    ('bg_login.jpg', (400, 120), 'banner', 36, each(BRAND, BRAND, BRAND, BRAND)),
    ('login_noacc.png', (120, 20), 'label', 12, keyed('langpic/noaccount')),
    ('login_register.png', (80, 20), 'link', 12, keyed('langpic/createaccount')),
    ('login_username.png', (60, 20), 'label', 12, keyed('langpic/email')),
    ('login_password.png', (80, 20), 'label', 12, keyed('langpic/password')),
    ('login_btn.png', (320, 40), 'button', 16, keyed('menu/login')),
    ('contentimg_company.png', (320, 40), 'label', 13, keyed('langpic/companyaccount')),
    ('contentimg_personal.png', (320, 40), 'label', 13, keyed('langpic/personalaccount')),
    ('register_companyacc.png', (200, 20), 'label', 12, keyed('langpic/havecompanyaccount')),
    ('register_personalacc.png', (200, 20), 'label', 12, keyed('langpic/havepersonalaccount')),
    ('register_login.png', (80, 20), 'link', 12, keyed('menu/login')),
    ('register_agree.png', (290, 20), 'label', 12, keyed('langpic/agree')),
    ('register_btn_company.png', (320, 40), 'button', 16, keyed('langpic/signup')),
    ('register_btn_personal.png', (320, 40), 'button', 16, keyed('langpic/signup')),
    # The start-up splash window.
    ('first_bg.jpg', (500, 300), 'banner', 40, keyed('langpic/browser')),
    # The add-favourite and rename windows: both head with the favourites'
    # picture; the rename window adds what it does to them.
    ('bookmark_title.png', (120, 24), 'title_star', 16, keyed('favor/folder')),
    ('bookmark_01.png', (60, 20), 'label', 12, keyed('langpic/name')),
    ('bookmark_02.png', (60, 20), 'label', 12, keyed('langpic/url')),
    ('bookmark_btn01.png', (90, 28), 'button_grey', 13, keyed('langpic/newfolder')),
    ('bookmark_btn01_hover.png', (90, 28), 'button_hot', 13, keyed('langpic/newfolder')),
    ('bookmark_btn02.png', (70, 28), 'button', 13, keyed('messagebox/ensure')),
    ('bookmark_btn02_hover.png', (70, 28), 'button_hot', 13, keyed('messagebox/ensure')),
    ('bookmark_btn03.png', (70, 28), 'button_grey', 13, keyed('messagebox/cancel')),
    ('bookmark_btn03_hover.png', (70, 28), 'button_hot', 13, keyed('messagebox/cancel')),
    ('rename_title.png', (120, 24), 'title_after', 16, keyed('langpic/rename')),
    ('rename_01.png', (60, 20), 'label', 12, keyed('langpic/name')),
    ('rename_btn01.png', (70, 28), 'button', 13, keyed('messagebox/ensure')),
    ('rename_btn01_hover.png', (70, 28), 'button_hot', 13, keyed('messagebox/ensure')),
    ('rename_btn02.png', (70, 28), 'button_grey', 13, keyed('messagebox/cancel')),
    ('rename_btn02_hover.png', (70, 28), 'button_hot', 13, keyed('messagebox/cancel')),
    # The clear-browsing-data window.
    ('clear_title.png', (160, 24), 'title', 16, keyed('mainwnd/tooltip/clear')),
    ('clear_01.png', (300, 20), 'label', 12, keyed('langpic/clearwhat')),
    ('clear_02.png', (240, 20), 'label', 12, keyed('langpic/browsinghistory')),
    ('clear_03.png', (240, 20), 'label', 12, keyed('langpic/downloadhistory')),
    ('clear_04.png', (240, 20), 'label', 12, keyed('langpic/cachedfiles')),
    ('clear_05.png', (240, 20), 'label', 12, keyed('langpic/cookies')),
    ('clear_06.png', (240, 20), 'label', 12, keyed('langpic/savedpasswords')),
    ('clear_07.png', (240, 20), 'label', 12, keyed('langpic/autofill')),
    ('clear_08.png', (240, 20), 'label', 12, keyed('langpic/clearonexit')),
    ('clear_btn01.png', (100, 30), 'button', 14, keyed('langpic/clearnow')),
    ('clear_btn01_hover.png', (100, 30), 'button_hot', 14, keyed('langpic/clearnow')),
]

# Per kind: background (colour, corner radius; None for none), text colour,
# and where the text stands: labels and links begin at the left, as labels
# beside check boxes do; buttons and titles are centred; the second half of
# a two-part title follows the first.
KINDS = {
    'title': (None, (0x21, 0x21, 0x21, 255), 'centre'),
    'title_star': (None, (0x21, 0x21, 0x21, 255), 'centre'),
    'title_after': (None, (0x21, 0x21, 0x21, 255), 'left'),
    'label': (None, (0x48, 0x48, 0x48, 255), 'left'),
    'link': (None, BLUE, 'left'),
    'button': ((BLUE, 4), WHITE, 'centre'),
    'button_hot': (((0x2F, 0x58, 0xB0, 255), 4), WHITE, 'centre'),
    'button_grey': (((0xE4, 0xE6, 0xEA, 255), 4), DARK, 'centre'),
    'banner': (None, WHITE, 'centre'),
}
# Text keeps this many pixels from every edge of its picture.
EDGE = 2

_LANG_FILES = {}
_FONTS = {}


def lang_text(folder, key):
    """The text of |key| in the language file of |folder|."""
    ident = FOLDERS[folder]
    if ident not in _LANG_FILES:
        path = os.path.join(LANG_DIR, ident + '.json')
        try:
            with open(path, encoding='utf-8') as f:
                _LANG_FILES[ident] = json.load(f)
        except (OSError, ValueError) as e:
            raise SkinError('cannot read the language file %s: %s' % (os.path.normpath(path), e))
    value = _LANG_FILES[ident].get(key)
    if not isinstance(value, str) or not value:
        raise SkinError('lang/%s.json has no text "%s"' % (ident, key))
    return value


def text_of(name, folder):
    """What the picture |name| says in the language of |folder|."""
    for pic, _, _, _, texts in LANG_PICS:
        if pic == name:
            cell = texts[folder]
            text = lang_text(folder, cell.key) if isinstance(cell, Key) else cell
            return unicodedata.normalize('NFC', text)
    raise KeyError(name)


def check_text_support():
    if not features.check('freetype2'):
        raise SkinError('Pillow lacks FreeType (Debian packages python3-pil and libfreetype6)')
    if not features.check('raqm'):
        raise SkinError('Pillow lacks text shaping with libraqm (Debian package libraqm0)')


def font(folder, px):
    """The font of |folder| at |px| pixels."""
    path, index, package, _ = FONTS[folder]
    if (path, index, px) not in _FONTS:
        if not os.path.isfile(path):
            raise SkinError('font %s is missing: install the Debian package %s' % (path, package))
        check_text_support()
        _FONTS[(path, index, px)] = ImageFont.truetype(path, px, index=index,
                                                       layout_engine=ImageFont.Layout.RAQM)
    return _FONTS[(path, index, px)]


# A code point no font has: the font draws its mark for a missing character.
_NO_CHARACTER = '\U0010FFFD'
_SHAPES = {}


def _shape(folder, ch):
    """The bitmap |ch| alone gets from the font of |folder|, unshaped."""
    path, index, _, _ = FONTS[folder]
    if (path, index, ch) not in _SHAPES:
        font(folder, MIN_PX)  # names the package when the file is missing
        probe = ImageFont.truetype(path, 24, index=index, layout_engine=ImageFont.Layout.BASIC)
        img = Image.new('L', (64, 64), 0)
        ImageDraw.Draw(img).text((16, 16), ch, fill=255, font=probe)
        _SHAPES[(path, index, ch)] = img.tobytes()
    return _SHAPES[(path, index, ch)]


def missing_glyphs(folder, text):
    """The characters of |text| that the font of |folder| has no glyph for."""
    return [ch for ch in dict.fromkeys(text) if not ch.isspace() and
            _shape(folder, ch) == _shape(folder, _NO_CHARACTER)]


def fitting_font(where, text, folder, px, box, align='centre'):
    """The font of |folder| at the largest size from |px| down to MIN_PX
    that sets |text| inside |box| (left, top, right, bottom), centred or
    from its left edge."""
    lang = FONTS[folder][3]
    anchor, x = ('lm', box[0]) if align == 'left' else ('mm', (box[0] + box[2]) // 2)
    cy = (box[1] + box[3]) // 2
    for size in range(px, MIN_PX - 1, -1):
        f = font(folder, size)
        left, top, right, bottom = f.getbbox(text, anchor=anchor, language=lang)
        if align == 'left':
            # The ink begins at the box's left edge.
            x = box[0] - left
        if x + left >= box[0] and x + right <= box[2] and cy + top >= box[1] and cy + bottom <= box[3]:
            return f
    raise SkinError('%s: "%s" does not fit in %dx%d pixels at %d px' %
                    (where, text, box[2] - box[0], box[3] - box[1], MIN_PX))


def letter(img, where, text, folder, px, box, colour, align='centre'):
    """|img| with |text| set in |colour|, anti-aliased, in |box|: centred,
    or from its left edge."""
    missing = missing_glyphs(folder, text)
    if missing:
        path, _, package, _ = FONTS[folder]
        raise SkinError('%s: "%s": %s (%s) has no glyph for %s' %
                        (where, text, os.path.basename(path), package,
                         ' '.join('U+%04X' % ord(ch) for ch in missing)))
    f = fitting_font(where, text, folder, px, box, align)
    anchor, x = ('lm', box[0]) if align == 'left' else ('mm', (box[0] + box[2]) // 2)
    if align == 'left':
        x = box[0] - f.getbbox(text, anchor=anchor, language=FONTS[folder][3])[0]
    mask = Image.new('L', img.size, 0)
    ImageDraw.Draw(mask).text((x, (box[1] + box[3]) // 2), text, fill=255, font=f, anchor=anchor,
                              language=FONTS[folder][3])
    if colour[3] != 255:
        mask = mask.point(lambda v: v * colour[3] // 255)
    ink = Image.new('RGBA', img.size, colour[:3] + (0,))
    ink.putalpha(mask)
    return Image.alpha_composite(img, ink)


def text_width(folder, text, px):
    return font(folder, px).getlength(text, language=FONTS[folder][3])


def lang_picture(folder, name, size, kind, px):
    w, h = size
    bg, fg, align = KINDS[kind]
    c = Canvas(w, h)
    box = (EDGE, EDGE, w - EDGE, h - EDGE)
    text = text_of(name, folder)
    if bg:
        c.rounded(0, 0, w, h, bg[1], bg[0])
    if kind == 'banner':
        for y in range(h):
            t = y / float(h)
            c.rect(0, y, w, y + 1, (int(0x3F + 0x30 * t), int(0x70 + 0x40 * t), 0xD8, 255))
        c.circle(w * 0.15, h * 0.5, h * 0.28, (255, 255, 255, 90))
    elif kind == 'title_star':
        # The favourites' star, then the words, the two centred together.
        s = h - 2 * EDGE - 4
        gap = 4
        room = w - 2 * EDGE - s - gap
        tw = min(room, int(math.ceil(text_width(folder, text, px))))
        x0 = EDGE + (room - tw) // 2
        paste(c, star(s, YELLOW), x0, (h - s) // 2)
        box = (x0 + s + gap, EDGE, w - EDGE, h - EDGE)
        align = 'left'
    elif kind == 'title_after':
        # A chevron leads from the first half of the title to this one.
        m = h / 2.0
        c.line(EDGE + 1, m - 4, EDGE + 5, m, 1.6, GREY)
        c.line(EDGE + 5, m, EDGE + 1, m + 4, 1.6, GREY)
        box = (EDGE + 11, EDGE, w - EDGE, h - EDGE)
    where = 'LangPic/%s/%s' % (folder, name)
    return letter(c.image(), where, text, folder, px, box, fg, align)


# ---------------------------------------------------------------- icon pictures

TILE_ON = BLUE
TILE_OFF = (0xB8, 0xB8, 0xB8, 255)


def checkin_icon(w, h, col):
    """A calendar page with a tick."""
    c = Canvas(w, h)
    x0, y0 = w / 2.0 - 15, h / 2.0 - 14
    c.rounded(x0, y0 + 3, x0 + 30, y0 + 29, 3, col)
    c.rounded(x0 + 2.5, y0 + 10, x0 + 27.5, y0 + 26.5, 1.5, WHITE)
    for dx in (8, 22):
        c.rounded(x0 + dx - 1.5, y0, x0 + dx + 1.5, y0 + 7, 1.5, col)
    c.line(x0 + 9, y0 + 18, x0 + 13.5, y0 + 22.5, 2.6, col)
    c.line(x0 + 13.5, y0 + 22.5, x0 + 21, y0 + 14, 2.6, col)
    return c


def favorites_icon(w, h, col):
    """The favourites' star."""
    c = Canvas(w, h)
    paste(c, star(32, col), int(w / 2.0 - 16), int(h / 2.0 - 17))
    return c


def history_icon(w, h, col):
    """A clock."""
    c = Canvas(w, h)
    m, n = w / 2.0, h / 2.0
    c.ring(m, n, 15, 2.8, col)
    c.line(m, n, m, n - 9, 2.6, col)
    c.line(m, n, m + 7, n + 4, 2.6, col)
    c.circle(m, n, 2, col)
    return c


def downloads_icon(w, h, col):
    """An arrow down into a tray."""
    c = Canvas(w, h)
    m, n = w / 2.0, h / 2.0
    c.rect(m - 2.5, n - 15, m + 2.5, n + 1, col)
    c.poly([(m - 10, n - 2), (m + 10, n - 2), (m, n + 9)], col)
    c.rect(m - 14, n + 6, m - 11, n + 14, col)
    c.rect(m + 11, n + 6, m + 14, n + 14, col)
    c.rect(m - 14, n + 11, m + 14, n + 14, col)
    return c


def settings_icon(w, h, col):
    """A cog wheel."""
    c = Canvas(w, h)
    m, n = w / 2.0, h / 2.0

    def inside(x, y):
        d = math.hypot(x - m, y - n)
        if d < 5.5:
            return False
        if d <= 11:
            return True
        ang = (math.degrees(math.atan2(y - n, x - m)) + 360) % 45
        return d <= 15 and (ang < 12 or ang > 33)
    c.shape(inside, col)
    return c


def page_icon(w, h):
    """A web page: a sheet with a folded corner and the marks of markup."""
    c = Canvas(w, h)
    c.rounded(0, 0, w, h, 4, (0xEE, 0xF1, 0xF6, 255))
    x0, y0, x1, y1, f = 9, 5, 31, 35, 7
    c.poly([(x0, y0), (x1 - f, y0), (x1, y0 + f), (x1, y1), (x0, y1)], DARK)
    c.poly([(x0 + 1.6, y0 + 1.6), (x1 - f - 0.6, y0 + 1.6), (x1 - 1.6, y0 + f + 0.6), (x1 - 1.6, y1 - 1.6),
            (x0 + 1.6, y1 - 1.6)], WHITE)
    c.poly([(x1 - f, y0), (x1, y0 + f), (x1 - f, y0 + f)], DARK)
    c.line(17, 16, 13.5, 21, 1.8, BLUE)
    c.line(13.5, 21, 17, 26, 1.8, BLUE)
    c.line(23, 16, 26.5, 21, 1.8, BLUE)
    c.line(26.5, 21, 23, 26, 1.8, BLUE)
    c.line(21.5, 15, 18.5, 27, 1.6, BLUE)
    return c


def photo_icon(w, h):
    """A picture: a frame with a sun over hills."""
    c = Canvas(w, h)
    c.rounded(0, 0, w, h, 4, (0xEE, 0xF1, 0xF6, 255))
    c.rounded(5, 8, 35, 32, 2.5, DARK)
    c.rect(6.6, 9.6, 33.4, 30.4, (0xD6, 0xE6, 0xFA, 255))
    c.circle(27, 15.5, 3, ORANGE)
    c.poly([(6.6, 30.4), (15, 19), (21, 26), (25, 22), (33.4, 30.4)], GREEN)
    return c


def signed_in_icon(w, h):
    """A round green mark with a tick: what is so, not something to click."""
    c = Canvas(w, h)
    c.circle(w / 2.0, h / 2.0, min(w, h) / 2.0 - 0.5, GREEN)
    c.line(w * 0.28, h * 0.52, w * 0.44, h * 0.68, 2, WHITE)
    c.line(w * 0.44, h * 0.68, w * 0.74, h * 0.34, 2, WHITE)
    return c


def account_tab(w, h, company, selected):
    """A registration page's tab: a person, or an office building."""
    bg, fg = (BLUE, WHITE) if selected else (LIGHT, DARK)
    c = Canvas(w, h)
    c.rounded(0, 0, w, h, 3, bg)
    m, n = w / 2.0, h / 2.0
    if company:
        c.rect(m - 8, n - 10, m + 8, n + 10, fg)
        for row in range(4):
            for col in range(3):
                x = m - 5.5 + col * 4.5
                y = n - 7.5 + row * 4
                c.rect(x, y, x + 2, y + 2, bg)
        c.rect(m - 2, n + 6, m + 2, n + 10, bg)
    else:
        c.circle(m, n - 5, 4.5, fg)
        c.shape(lambda x, y: (x - m) ** 2 / 81.0 + (y - (n + 10)) ** 2 / 64.0 <= 1 and y <= n + 10, fg)
    return c


# The pictures of LangPic that carry no words, the same in every folder:
# name, size (that of the control showing it), and how it is drawn. The
# main menu's tiles show what their items do; the labels beneath them say
# it. Items that do nothing are drawn grey.
LANG_ICONS = [
    ('menu_checkin_disable.png', (66, 54), lambda w, h: checkin_icon(w, h, TILE_OFF)),
    ('menu_bookmark.png', (66, 54), lambda w, h: favorites_icon(w, h, TILE_ON)),
    ('menu_history_disable.png', (66, 54), lambda w, h: history_icon(w, h, TILE_OFF)),
    ('menu_download.png', (66, 54), lambda w, h: downloads_icon(w, h, TILE_ON)),
    ('menu_setting_disable.png', (66, 54), lambda w, h: settings_icon(w, h, TILE_OFF)),
    ('menu_pagesavehtml.png', (40, 40), page_icon),
    ('menu_pagesavepng.png', (40, 40), photo_icon),
    ('login_xlogin.png', (18, 18), signed_in_icon),
    ('icon_personal.png', (56, 30), lambda w, h: account_tab(w, h, False, False)),
    ('icon_personal_selected.png', (56, 30), lambda w, h: account_tab(w, h, False, True)),
    ('icon_company.png', (56, 30), lambda w, h: account_tab(w, h, True, False)),
    ('icon_company_selected.png', (56, 30), lambda w, h: account_tab(w, h, True, True)),
]


def lang_pics():
    for folder in FOLDERS:
        for name, size, kind, px, _ in LANG_PICS:
            save('LangPic/%s/%s' % (folder, name), lang_picture(folder, name, size, kind, px))
    for name, (w, h), draw in LANG_ICONS:
        data = encode(draw(w, h))
        for folder in FOLDERS:
            OUT['LangPic/%s/%s' % (folder, name)] = data


def picture_sizes():
    """Name to size of every picture of the language folders."""
    sizes = {name: size for name, size, _, _, _ in LANG_PICS}
    sizes.update({name: size for name, size, _ in LANG_ICONS})
    return sizes


def blank_ico(path):
    png = encode(globe(16, GREY))
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', 16, 16, 0, 0, 1, 32, len(png), 6 + 16)
    with open(path, 'wb') as f:
        f.write(header + entry + png)


def main(argv):
    if len(argv) == 2 and argv[1] == '--fonts':
        # The font files the pictures are drawn from, one a line: inputs of
        # the drawing step.
        for path in sorted({path for path, _, _, _ in FONTS.values()}):
            sys.stdout.write(path + '\n')
        return 0
    if len(argv) == 3 and argv[1] == '--ico':
        os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
        blank_ico(argv[2])
        return 0
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    try:
        lang_pics()
    except SkinError as e:
        sys.stderr.write('gen_skin_images.py: %s\n' % e)
        return 1
    tabbar()
    toolbar()
    dialog()
    language()
    for rel, data in sorted(OUT.items()):
        path = os.path.join(argv[1], *rel.split('/'))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        old = None
        if os.path.exists(path):
            with open(path, 'rb') as f:
                old = f.read()
        if old != data:
            with open(path, 'wb') as f:
                f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
