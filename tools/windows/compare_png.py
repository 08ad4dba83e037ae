#!/usr/bin/env python3
"""Compares two PNG pictures of the same size pixel by pixel and says how near they are.

Usage: compare_png.py REFERENCE.png OTHER.png
Exit 0 when they are identical, or nearly so: no channel differs by more than MAX_STEP levels
and at most MAX_SHARE of the pixels differ at all (two GPU drivers may round a few pixels
differently). Exit 1 otherwise. Reads the 8-bit RGB and RGBA pictures the capture tool writes.
"""
import struct
import sys
import zlib

MAX_STEP = 2        # levels of 255, per channel
MAX_SHARE = 0.005   # of all pixels


def read_png(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG file')
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        sys.exit(f'{path}: only 8-bit RGB or RGBA pictures without interlacing are read')
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, b''.join(rows)


def main():
    reference, other = sys.argv[1], sys.argv[2]
    with open(reference, 'rb') as a, open(other, 'rb') as b:
        if a.read() == b.read():
            print(f'{other}: identical to {reference}')
            return 0
    w1, h1, c1, p1 = read_png(reference)
    w2, h2, c2, p2 = read_png(other)
    if (w1, h1, c1) != (w2, h2, c2):
        print(f'{other}: {w2}x{h2}x{c2}, but {reference} is {w1}x{h1}x{c1}')
        return 1
    largest, differing = 0, 0
    for i in range(0, len(p1), c1):
        step = max(abs(p1[i + k] - p2[i + k]) for k in range(c1))
        largest = max(largest, step)
        differing += step > 0
    share = differing / (w1 * h1)
    verdict = 'nearly equal' if largest <= MAX_STEP and share <= MAX_SHARE else 'DIFFERENT'
    print(f'{other}: {verdict} to {reference}: {differing} of {w1 * h1} pixels differ '
          f'({share:.2%}), by at most {largest} of 255 per channel')
    return 0 if verdict == 'nearly equal' else 1


if __name__ == '__main__':
    sys.exit(main())
