#!/usr/bin/env python3
"""Writes what an X window shows as an 8-bit RGB PNG file.

Usage: grab_window.py WINDOW_ID OUT.png
Reads the window's pixels from the X server named by DISPLAY (through libX11, which the show's
build needs anyway). On a virtual X server without a compositor the window must be mapped and
not covered by another window for its pixels to be its own.
"""
import ctypes
import ctypes.util
import struct
import sys
import zlib

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, in their order; the rest is not read.
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.POINTER(ctypes.c_ubyte)),
                ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                ('bits_per_pixel', ctypes.c_int), ('red_mask', ctypes.c_ulong),
                ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong)]


def grab(window):
    x11 = ctypes.CDLL(ctypes.util.find_library('X11') or 'libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
        [ctypes.POINTER(ctypes.c_ulong)] + [ctypes.POINTER(ctypes.c_int)] * 2 + \
        [ctypes.POINTER(ctypes.c_uint)] * 4
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit('grab_window.py: cannot open the X display')
    root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = (ctypes.c_uint() for _ in range(4))
    if not x11.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                            ctypes.byref(depth)):
        sys.exit(f'grab_window.py: no window {window:#x}')
    image = x11.XGetImage(display, window, 0, 0, width, height, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit(f'grab_window.py: cannot read the pixels of window {window:#x}')
    image = image.contents
    if image.bits_per_pixel != 32 or image.byte_order != 0:
        sys.exit('grab_window.py: only 32-bit little-endian pixels (a 24-bit X screen) are read')
    shifts = [(mask & -mask).bit_length() - 1
              for mask in (image.red_mask, image.green_mask, image.blue_mask)]
    data = ctypes.string_at(image.data, image.bytes_per_line * image.height)
    rows = []
    for row in range(image.height):
        line = bytearray()
        for pixel in struct.iter_unpack('<I', data[row * image.bytes_per_line:
                                                   row * image.bytes_per_line + 4 * image.width]):
            line += bytes((pixel[0] >> shift) & 255 for shift in shifts)
        rows.append(b'\0' + bytes(line))
    return image.width, image.height, b''.join(rows)


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + \
            struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' +
                chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    width, height, rows = grab(int(sys.argv[1], 0))
    write_png(sys.argv[2], width, height, rows)
    print(f'{sys.argv[2]}: window {int(sys.argv[1], 0):#x}, {width}x{height}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
