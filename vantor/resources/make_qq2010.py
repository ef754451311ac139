#!/usr/bin/env python3
"""Draws the tab-strip skin QQ2010.bmp: 10 x 24 pixels, 24 bits per pixel.

Columns: 0 strip background; 1-3 normal tab (1 and 3 separators, 2 fill); 4-6 tab under the
mouse (4 and 6 edges, 5 fill); 7-9 selected tab (7 and 9 borders, 8 fill with a green accent in
rows 1-2). The last row of the strip, normal and hovered columns is the strip's bottom line.

Run it from anywhere: python3 make_qq2010.py [output path]
"""
import os
import struct
import sys

WIDTH, HEIGHT = 10, 24
BOTTOM_LINE = 0x89B8E4


def rgb(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


def gradient(top, bottom, rows):
    a, b = rgb(top), rgb(bottom)
    if rows == 1:
        return [a]
    return [tuple(round(a[i] + (b[i] - a[i]) * r / (rows - 1)) for i in range(3))
            for r in range(rows)]


def strip_column():
    return gradient(0xEAF5FE, 0xD3E5F6, HEIGHT - 1) + [rgb(BOTTOM_LINE)]


def separator_column():
    down = gradient(0xE0EFFB, 0x7AB1D9, 12)  # rows 0-11, darkest in the middle
    up = gradient(0x7AB1D9, 0xE0EFFB, 12)[1:]  # rows 12-22 back to light
    return down + up + [rgb(BOTTOM_LINE)]


def hover_fill_column():
    return gradient(0xD6EFFF, 0xAFE1FD, HEIGHT - 1) + [rgb(BOTTOM_LINE)]


def hover_edge_column():
    return gradient(0xB8E4FD, BOTTOM_LINE, HEIGHT)


def selected_border_column():
    return [rgb(0x9BC4EA)] * HEIGHT


def selected_fill_column():
    return [rgb(0x9BC4EA), rgb(0x3CA61A), rgb(0x73D056)] + gradient(0xBCE0F6, 0xF8FBFF,
                                                                     HEIGHT - 3)


def columns():
    return [strip_column(),
            separator_column(), strip_column(), separator_column(),
            hover_edge_column(), hover_fill_column(), hover_edge_column(),
            selected_border_column(), selected_fill_column(), selected_border_column()]


def bmp_bytes(cols):
    row_size = (WIDTH * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom row first
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = cols[x][y]
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        pixels += row
    header_size = 14 + 40
    file_header = struct.pack('<2sIHHI', b'BM', header_size + len(pixels), 0, 0, header_size)
    info_header = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels),
                              3780, 3780, 0, 0)
    return file_header + info_header + pixels


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), 'QQ2010.bmp')
    with open(out, 'wb') as f:
        f.write(bmp_bytes(columns()))


if __name__ == '__main__':
    main()
