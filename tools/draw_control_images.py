#!/usr/bin/env python3
"""Draws the image strips of the folder tree, the item grid and the preview pane.

Standard library only: shapes are filled on a 4x supersampled canvas and averaged down, then
written as RGBA PNG strips. Run from anywhere; writes into res/ beside this tools/ folder:
  res/grid/cells.png     59 cells of 16x16 (the listing uses 9, 10, 51-54, 56, 58)
  res/grid/header.png    4 cells of 12x13 (page, exclamation mark, paper clip, flag)
  res/tree/folders.png   18 cells of 16x16, indexed as the folder tree builder chooses
  res/viewer/files16.png 14 cells of 16x16, file kinds of the attachment list
  res/viewer/files32.png the same at 32x32
"""

import math
import os
import struct
import zlib

SS = 4  # supersampling factor


class Canvas:
    """An RGBA canvas addressed in icon units (a 16-unit square for a 16-pixel icon)."""

    def __init__(self, width, height, unit=1.0):
        self.w = width * SS
        self.h = height * SS
        self.unit = unit * SS
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * self.w for _ in range(self.h)]

    def _blend(self, x, y, colour):
        r, g, b, a = colour
        if a >= 1.0:
            self.px[y][x] = (r, g, b, 1.0)
            return
        dr, dg, db, da = self.px[y][x]
        out_a = a + da * (1 - a)
        if out_a <= 0:
            return
        mix = lambda s, d: (s * a + d * da * (1 - a)) / out_a
        self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), out_a)

    def fill(self, inside, colour, bounds):
        x0, y0, x1, y1 = bounds
        u = self.unit
        for y in range(max(0, int(y0 * u)), min(self.h, int(math.ceil(y1 * u)) + 1)):
            fy = (y + 0.5) / u
            for x in range(max(0, int(x0 * u)), min(self.w, int(math.ceil(x1 * u)) + 1)):
                if inside((x + 0.5) / u, fy):
                    self._blend(x, y, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour, (x0, y0, x1, y1))

    def round_rect(self, x0, y0, x1, y1, radius, colour):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
        self.fill(inside, colour, (x0, y0, x1, y1))

    def ellipse(self, cx, cy, rx, ry, colour):
        self.fill(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, colour,
                  (cx - rx, cy - ry, cx + rx, cy + ry))

    def polygon(self, points, colour):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]

        def inside(x, y):
            c = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        self.fill(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def line(self, points, width, colour):
        """A polyline of the given width with round joints."""
        half = width / 2.0
        segs = list(zip(points, points[1:]))
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]

        def inside(x, y):
            for (ax, ay), (bx, by) in segs:
                dx, dy = bx - ax, by - ay
                length2 = dx * dx + dy * dy
                t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
                px, py = ax + t * dx, ay + t * dy
                if (x - px) ** 2 + (y - py) ** 2 <= half * half:
                    return True
            return False
        self.fill(inside, colour, (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half))

    def arc(self, cx, cy, r, start, end, width, colour, steps=24):
        pts = [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
                cy + r * math.sin(math.radians(start + (end - start) * i / steps)))
               for i in range(steps + 1)]
        self.line(pts, width, colour)

    def pixels(self):
        """Averages the supersampled canvas down to 8-bit RGBA rows."""
        out = []
        for y in range(self.h // SS):
            row = bytearray()
            for x in range(self.w // SS):
                r = g = b = a = 0.0
                for sy in range(SS):
                    for sx in range(SS):
                        pr, pg, pb, pa = self.px[y * SS + sy][x * SS + sx]
                        r += pr * pa
                        g += pg * pa
                        b += pb * pa
                        a += pa
                n = SS * SS
                if a > 0:
                    row += bytes((int(round(r / a)), int(round(g / a)), int(round(b / a)),
                                  int(round(255 * a / n))))
                else:
                    row += bytes((0, 0, 0, 0))
            out.append(row)
        return out


def rgb(hex_colour, alpha=1.0):
    v = int(hex_colour.lstrip('#'), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, alpha)


def write_png(path, rows):
    height = len(rows)
    width = len(rows[0]) // 4
    raw = b''.join(b'\x00' + bytes(r) for r in rows)

    def chunk(kind, data):
        c = struct.pack('>I', len(data)) + kind + data
        return c + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9))
    png += chunk(b'IEND', b'')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(png)


def strip(path, cells, width, height):
    rows = [bytearray() for _ in range(height)]
    for draw in cells:
        c = Canvas(width, height, unit=width / 16.0)
        if draw:
            draw(c)
        for y, r in enumerate(c.pixels()):
            rows[y] += r
    write_png(path, rows)


# Colours
OUTLINE = rgb('#4a4a4a')
PAPER = rgb('#ffffff')
PAPER_EDGE = rgb('#8a8f99')
FOLDER = rgb('#f2c14e')
FOLDER_DARK = rgb('#c98f1a')
FOLDER_BACK = rgb('#e0a82e')
BLUE = rgb('#2f6fcf')
BLUE_DARK = rgb('#1d4f99')
RED = rgb('#d23030')
GREEN = rgb('#2e9d4a')
ORANGE = rgb('#ee7d1f')
GREY = rgb('#9aa0a8')
SKIN = rgb('#f0c8a0')


# --- shared pieces --------------------------------------------------------------------------

def envelope(c, open_flap=False, x0=1.5, y0=4.0, x1=14.5, y1=13.0):
    if open_flap:
        c.polygon([(x0, y0 + 1), ((x0 + x1) / 2, y0 - 3.2), (x1, y0 + 1)], rgb('#e8d9b0'))
        c.polygon([(x0 + 0.6, y0 + 1), ((x0 + x1) / 2, y0 - 2.4), (x1 - 0.6, y0 + 1)], rgb('#f6ecd0'))
        c.rect(x0 + 2.5, y0 - 1.5, x1 - 2.5, y0 + 3, PAPER)
        c.line([(x0 + 3.5, y0 + 0.2), (x1 - 3.5, y0 + 0.2)], 0.6, GREY)
    c.rect(x0, y0, x1, y1, PAPER_EDGE)
    c.rect(x0 + 0.8, y0 + 0.8, x1 - 0.8, y1 - 0.8, rgb('#fbf3dc') if open_flap else rgb('#fdfdfd'))
    if open_flap:
        c.line([(x0 + 0.8, y0 + 1), ((x0 + x1) / 2, (y0 + y1) / 2 + 1.5), (x1 - 0.8, y0 + 1)], 0.8, PAPER_EDGE)
    else:
        c.line([(x0 + 0.8, y0 + 0.8), ((x0 + x1) / 2, (y0 + y1) / 2 + 0.5), (x1 - 0.8, y0 + 0.8)], 0.9, PAPER_EDGE)
    c.line([(x0 + 0.8, y1 - 0.8), (x0 + 4.8, (y0 + y1) / 2 + 0.3)], 0.6, rgb('#c0c4cc'))
    c.line([(x1 - 0.8, y1 - 0.8), (x1 - 4.8, (y0 + y1) / 2 + 0.3)], 0.6, rgb('#c0c4cc'))


def person(c, cx, top, scale=1.0, body=BLUE):
    c.ellipse(cx, top + 4.6 * scale, 3.6 * scale, 3.0 * scale, body)
    c.rect(cx - 3.6 * scale, top + 4.6 * scale, cx + 3.6 * scale, top + 7.4 * scale, body)
    c.ellipse(cx, top + 1.9 * scale, 1.9 * scale, 1.9 * scale, SKIN)
    c.arc(cx, top + 1.9 * scale, 1.9 * scale, 0, 360, 0.5, rgb('#b08060'))


def page(c, band=None, x0=3, y0=1, x1=13, y1=15, fold=3.5):
    c.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], PAPER_EDGE)
    c.polygon([(x0 + 0.8, y0 + 0.8), (x1 - fold - 0.3, y0 + 0.8), (x1 - 0.8, y0 + fold + 0.3),
               (x1 - 0.8, y1 - 0.8), (x0 + 0.8, y1 - 0.8)], PAPER)
    c.polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], rgb('#d5d9e0'))
    if band:
        c.rect(x0 + 0.8, y1 - 5.5, x1 - 0.8, y1 - 0.8, band)


def text_lines(c, x0, x1, ys, colour=rgb('#9aa3b0'), width=0.8):
    for y in ys:
        c.line([(x0, y), (x1, y)], width, colour)


def folder(c, body=FOLDER, dark=FOLDER_DARK, back=FOLDER_BACK):
    c.round_rect(1, 3, 7, 6, 0.8, dark)
    c.round_rect(1, 4, 15, 14, 0.9, dark)
    c.round_rect(1.6, 4.6, 14.4, 13.4, 0.6, back)
    c.polygon([(1.6, 13.4), (2.6, 6.6), (15.2, 6.6), (14.4, 13.4)], dark)
    c.polygon([(2.2, 13.0), (3.1, 7.2), (14.6, 7.2), (13.9, 13.0)], body)


def badge_circle(c, colour):
    c.ellipse(11.8, 11.8, 3.8, 3.8, rgb('#ffffff'))
    c.ellipse(11.8, 11.8, 3.2, 3.2, colour)


def paper_clip(c, scale=1.0, ox=0.0, oy=0.0, colour=rgb('#5b6470'), width=1.0):
    s = scale
    p = lambda x, y: (ox + x * s, oy + y * s)
    pts = [p(10.5, 5.5), p(10.5, 12.0)]
    pts += [p(8.5 + 2.0 * math.cos(math.radians(a)), 12.0 + 2.0 * math.sin(math.radians(a)))
            for a in range(0, 181, 15)]
    pts += [p(6.5, 3.5)]
    pts += [p(8.0 + 1.5 * math.cos(math.radians(a)), 3.5 + 1.5 * math.sin(math.radians(a)))
            for a in range(180, 361, 15)]
    pts += [p(9.5, 11.0)]
    pts += [p(8.75 + 0.75 * math.cos(math.radians(a)), 11.0 + 0.75 * math.sin(math.radians(a)))
            for a in range(0, 181, 30)]
    pts += [p(8.0, 6.0)]
    c.line(pts, width * s, colour)


# --- grid cells -----------------------------------------------------------------------------

def cell_group(c):
    person(c, 10.5, 1.5, 0.85, rgb('#6c8fc9'))
    person(c, 6.0, 3.5, 1.0, BLUE)


def cell_contact(c):
    c.round_rect(0.5, 2.5, 15.5, 13.5, 1.2, PAPER_EDGE)
    c.round_rect(1.2, 3.2, 14.8, 12.8, 0.8, rgb('#fdfdfd'))
    c.rect(1.2, 3.2, 14.8, 5.0, rgb('#cfe0f7'))
    person(c, 5.0, 5.0, 0.8, BLUE)
    text_lines(c, 9.0, 13.5, [7.0, 9.0, 11.0], rgb('#8a94a3'), 0.8)


def cell_unread(c):
    envelope(c)


def cell_read(c):
    envelope(c, open_flap=True, y0=6.0, y1=14.0)


def bent_arrow(c, colour, width):
    c.line([(3.0, 3.0), (9.5, 3.0), (9.5, 10.5)], width, colour)
    c.polygon([(6.0, 9.5), (13.0, 9.5), (9.5, 14.5)], colour)


def cell_high(c):
    bent_arrow(c, RED, 1.3)


def cell_low(c):
    bent_arrow(c, BLUE, 1.3)


def cell_normal(c):
    c.rect(5.5, 1.5, 10.5, 8.5, BLUE)
    c.polygon([(2.0, 8.0), (14.0, 8.0), (8.0, 14.8)], BLUE)
    c.rect(6.5, 2.5, 9.5, 8.5, rgb('#4f8ae0'))


def cell_clip(c):
    paper_clip(c, 1.0, 0.0, 0.0, rgb('#5b6470'), 1.1)


CELLS = [None] * 59
CELLS[9] = cell_group
CELLS[10] = cell_contact
CELLS[51] = cell_unread
CELLS[52] = cell_read
CELLS[53] = cell_high
CELLS[54] = cell_normal
CELLS[56] = cell_clip
CELLS[58] = cell_low


# --- header images (12x13, drawn in a 16-unit square scaled to 12 wide) ---------------------

def head_page(c):
    page(c, None, 3, 1, 13, 16, 3.5)
    text_lines(c, 5, 11, [8, 10.5, 13], rgb('#7d8794'), 1.0)


def head_exclamation(c):
    c.round_rect(6.3, 1.5, 9.7, 11.0, 1.5, RED)
    c.ellipse(8.0, 14.2, 1.8, 1.8, RED)


def head_clip(c):
    paper_clip(c, 1.05, -0.8, 0.0, rgb('#4a5260'), 1.4)


def head_flag(c):
    c.line([(4, 1.5), (4, 16)], 1.4, OUTLINE)
    c.polygon([(4.6, 2), (13.5, 2), (11.0, 5.5), (13.5, 9), (4.6, 9)], RED)


HEADERS = [head_page, head_exclamation, head_clip, head_flag]


# --- folder images --------------------------------------------------------------------------

def f_archive(c):
    c.round_rect(1.5, 2, 14.5, 14.5, 1.2, rgb('#5d6b80'))
    c.round_rect(2.2, 2.7, 13.8, 13.8, 0.8, rgb('#8da2c0'))
    c.rect(2.2, 8.0, 13.8, 8.8, rgb('#5d6b80'))
    c.round_rect(6.0, 4.6, 10.0, 6.2, 0.6, rgb('#e8eef7'))
    c.round_rect(6.0, 10.4, 10.0, 12.0, 0.6, rgb('#e8eef7'))


def f_calendar(c):
    c.round_rect(1.5, 2.5, 14.5, 14.5, 1.2, rgb('#8a8f99'))
    c.round_rect(2.2, 3.2, 13.8, 13.8, 0.8, PAPER)
    c.rect(2.2, 3.2, 13.8, 6.2, RED)
    for x in (5, 11):
        c.round_rect(x - 0.7, 1.2, x + 0.7, 4.5, 0.5, OUTLINE)
    for row in range(2):
        for col in range(3):
            c.rect(3.8 + col * 3.2, 7.6 + row * 3.0, 5.8 + col * 3.2, 9.4 + row * 3.0, rgb('#7d8794'))


def f_drafts(c):
    folder(c)
    c.line([(7.5, 14.0), (14.5, 7.0)], 2.2, rgb('#355c9a'))
    c.line([(13.2, 8.3), (14.5, 7.0)], 2.2, rgb('#f08aa0'))
    c.polygon([(6.4, 15.2), (6.9, 12.8), (8.7, 14.6)], rgb('#f0d8a8'))


def tray(c, colour=rgb('#3f7fd6'), dark=rgb('#2a5ea8')):
    c.polygon([(1, 9), (4, 9), (5.5, 11), (10.5, 11), (12, 9), (15, 9), (15, 14.5), (1, 14.5)], dark)
    c.polygon([(1.7, 9.7), (3.7, 9.7), (5.2, 11.7), (10.8, 11.7), (12.3, 9.7), (14.3, 9.7),
               (14.3, 13.8), (1.7, 13.8)], colour)


def f_inbox(c):
    c.rect(4.5, 1.5, 11.5, 6.0, BLUE_DARK)
    c.polygon([(2.5, 5.5), (13.5, 5.5), (8, 10.5)], BLUE_DARK)
    c.rect(5.3, 1.5, 10.7, 6.3, rgb('#5a95e6'))
    c.polygon([(3.8, 6.2), (12.2, 6.2), (8, 9.6)], rgb('#5a95e6'))
    tray(c)


def f_journal(c):
    c.round_rect(2.5, 1.5, 13.5, 14.5, 1.0, rgb('#7a4a26'))
    c.round_rect(3.2, 2.2, 12.8, 13.8, 0.6, rgb('#a8683a'))
    c.rect(3.2, 2.2, 4.6, 13.8, rgb('#7a4a26'))
    c.round_rect(6.3, 4.0, 11.6, 7.0, 0.5, rgb('#f3e6c8'))


def f_notes(c):
    c.polygon([(2, 2), (14, 2), (14, 10.5), (10.5, 14), (2, 14)], rgb('#c9a41c'))
    c.polygon([(2.7, 2.7), (13.3, 2.7), (13.3, 10.2), (10.2, 13.3), (2.7, 13.3)], rgb('#ffe066'))
    c.polygon([(10.5, 14), (10.5, 10.5), (14, 10.5)], rgb('#e3c23b'))
    text_lines(c, 4.3, 11.5, [5.3, 7.6], rgb('#a8891a'), 0.8)
    text_lines(c, 4.3, 8.8, [9.9], rgb('#a8891a'), 0.8)


def f_outbox(c):
    c.rect(6.2, 4.8, 9.8, 10.0, GREEN)
    c.polygon([(3.2, 5.5), (12.8, 5.5), (8, 0.8)], GREEN)
    tray(c)


def f_sent(c):
    c.polygon([(1.0, 8.0), (15.0, 1.5), (11.5, 14.5)], rgb('#2a5ea8'))
    c.polygon([(2.6, 8.0), (14.0, 2.6), (11.0, 13.2)], rgb('#5a95e6'))
    c.polygon([(6.6, 10.2), (15.0, 1.5), (8.0, 14.8)], rgb('#2a5ea8'))
    c.polygon([(7.3, 10.6), (13.7, 3.2), (8.3, 13.3)], rgb('#9cc2f2'))


def f_tasks(c):
    c.round_rect(1.5, 2.5, 13.5, 14.5, 1.4, rgb('#8a8f99'))
    c.round_rect(2.2, 3.2, 12.8, 13.8, 1.0, PAPER)
    c.line([(4.3, 8.4), (7.0, 11.4), (14.5, 2.5)], 2.0, GREEN)


def f_folder(c):
    folder(c)


def f_contacts(c):
    c.round_rect(2.0, 1.0, 14.0, 15.0, 1.2, rgb('#5d6b80'))
    c.round_rect(2.7, 1.7, 13.3, 14.3, 0.8, rgb('#eef3fa'))
    for y in (3.5, 7.0, 10.5):
        c.rect(1.0, y, 3.4, y + 1.2, rgb('#5d6b80'))
    person(c, 8.3, 3.5, 1.0, BLUE)


def f_junk(c):
    folder(c)
    badge_circle(c, RED)
    c.line([(10.2, 10.2), (13.4, 13.4)], 1.1, PAPER)
    c.line([(13.4, 10.2), (10.2, 13.4)], 1.1, PAPER)


def f_search(c):
    folder(c)
    c.ellipse(10.8, 10.2, 3.4, 3.4, rgb('#355c9a'))
    c.ellipse(10.8, 10.2, 2.3, 2.3, rgb('#d6e6fb'))
    c.line([(13.1, 12.6), (15.2, 14.8)], 1.8, rgb('#355c9a'))


def f_deleted(c):
    c.round_rect(2.5, 2.5, 13.5, 4.6, 0.6, rgb('#5d6b80'))
    c.rect(6.5, 1.2, 9.5, 3.0, rgb('#5d6b80'))
    c.polygon([(3.4, 4.6), (12.6, 4.6), (11.6, 15.0), (4.4, 15.0)], rgb('#5d6b80'))
    c.polygon([(4.1, 5.2), (11.9, 5.2), (11.0, 14.3), (5.0, 14.3)], rgb('#a9b4c4'))
    for x in (6.3, 8.0, 9.7):
        c.line([(x, 6.6), (x, 12.8)], 0.8, rgb('#5d6b80'))


def f_rss(c):
    c.round_rect(1.5, 1.5, 14.5, 14.5, 2.5, ORANGE)
    c.ellipse(4.9, 11.1, 1.5, 1.5, PAPER)
    c.arc(4.0, 12.0, 4.8, -90, 0, 1.5, PAPER)
    c.arc(4.0, 12.0, 8.2, -90, 0, 1.5, PAPER)


FOLDERS = [f_archive, f_calendar, f_drafts, f_inbox, f_journal, f_notes, f_outbox, f_sent, f_tasks,
           f_folder, f_folder, f_contacts, f_folder, f_folder, f_junk, f_search, f_deleted, f_rss]


# --- file kinds of the attachment list ------------------------------------------------------

def k_generic(c):
    page(c)


def k_text(c):
    page(c)
    text_lines(c, 5, 11, [6, 8, 10, 12])


def k_image(c):
    page(c)
    c.rect(4.5, 6.0, 11.5, 13.0, rgb('#bfe0ff'))
    c.polygon([(4.5, 13.0), (7.5, 8.5), (10.0, 11.5), (11.5, 10.0), (11.5, 13.0)], GREEN)
    c.ellipse(9.6, 7.8, 1.0, 1.0, rgb('#f5c400'))


def k_audio(c):
    page(c)
    c.line([(9.8, 5.5), (9.8, 11.5)], 1.0, rgb('#7a3fb0'))
    c.line([(9.8, 5.5), (11.6, 6.8)], 1.2, rgb('#7a3fb0'))
    c.ellipse(8.3, 11.8, 1.8, 1.4, rgb('#7a3fb0'))


def k_video(c):
    page(c)
    c.rect(4.5, 6.5, 11.5, 12.5, rgb('#333a44'))
    for y in (7.1, 11.0):
        for x in (5.0, 6.9, 8.8, 10.5):
            c.rect(x, y, x + 0.9, y + 0.9, PAPER)
    c.polygon([(7.2, 8.4), (9.6, 9.5), (7.2, 10.6)], PAPER)


def k_archive(c):
    page(c)
    for i in range(5):
        y = 2.0 + i * 1.6
        c.rect(7.0 if i % 2 == 0 else 8.0, y, 8.0 if i % 2 == 0 else 9.0, y + 1.6, rgb('#6b7380'))
    c.round_rect(6.6, 10.0, 9.4, 13.6, 0.6, rgb('#6b7380'))
    c.rect(7.3, 11.5, 8.7, 12.4, PAPER)


def k_pdf(c):
    page(c, RED)
    text_lines(c, 5, 11, [5, 7])


def k_document(c):
    page(c, BLUE)
    text_lines(c, 5, 11, [5, 7])


def k_spreadsheet(c):
    page(c)
    c.rect(4.5, 6.0, 11.5, 13.0, GREEN)
    for x in (6.8, 9.2):
        c.line([(x, 6.0), (x, 13.0)], 0.6, PAPER)
    for y in (8.3, 10.6):
        c.line([(4.5, y), (11.5, y)], 0.6, PAPER)


def k_presentation(c):
    page(c, ORANGE)
    c.ellipse(8.0, 6.5, 2.5, 2.5, ORANGE)
    c.polygon([(8.0, 6.5), (8.0, 4.0), (10.5, 6.5)], rgb('#ffd2a8'))


def k_web(c):
    c.ellipse(8, 8, 6.5, 6.5, rgb('#2a6fb8'))
    c.ellipse(8, 8, 5.7, 5.7, rgb('#5aa0e6'))
    c.polygon([(4.0, 4.5), (8.0, 3.5), (9.0, 6.5), (6.5, 8.5), (4.5, 7.5)], GREEN)
    c.polygon([(9.0, 9.5), (12.5, 8.5), (12.0, 12.0), (9.5, 12.8)], GREEN)


def k_message(c):
    envelope(c)


def k_calendar(c):
    f_calendar(c)


def k_contact(c):
    cell_contact(c)


FILES = [k_generic, k_text, k_image, k_audio, k_video, k_archive, k_pdf, k_document, k_spreadsheet,
         k_presentation, k_web, k_message, k_calendar, k_contact]


def main():
    res = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'res')
    strip(os.path.join(res, 'grid', 'cells.png'), CELLS, 16, 16)
    # Header cells are 12 wide and 13 high; the drawings use a 16-unit square.
    rows = [bytearray() for _ in range(13)]
    for draw in HEADERS:
        c = Canvas(12, 13, unit=12 / 16.0)
        draw(c)
        for y, r in enumerate(c.pixels()):
            rows[y] += r
    write_png(os.path.join(res, 'grid', 'header.png'), rows)
    strip(os.path.join(res, 'tree', 'folders.png'), FOLDERS, 16, 16)
    strip(os.path.join(res, 'viewer', 'files16.png'), FILES, 16, 16)
    strip(os.path.join(res, 'viewer', 'files32.png'), FILES, 32, 32)


if __name__ == '__main__':
    main()
