#!/usr/bin/env bash
# The browser's GL path without a browser: intro_capture_embedded draws with the shader texts
# translated at build time (no compiler at run time) on an OpenGL ES 3.0 context, and its frames
# of scenes across the show match intro_capture's on desktop OpenGL 4.5: at least 99 % of the
# pixels of every frame within 8/255. Prints how near each frame came.
set -u
desktop=${1:?path to intro_capture}
embedded=${2:?path to intro_capture_embedded}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
times=(0.5 34 60 97 170)
for t in "${times[@]}"; do
  "$desktop" --frame "$t" "$work/desktop_$t.png" --size 160x120 >/dev/null 2>"$work/log" ||
    { echo "FAIL: intro_capture at $t s: $(cat "$work/log")"; exit 1; }
  VANTOR_GL=es "$embedded" --frame "$t" "$work/es_$t.png" --size 160x120 >/dev/null \
    2>"$work/log" || { echo "FAIL: intro_capture_embedded at $t s: $(cat "$work/log")"; exit 1; }
done
python3 - "$work" "${times[@]}" <<'PY'
import struct, sys, zlib

def pixels(path):
    data = open(path, 'rb').read()
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, _, colour = struct.unpack('>IIBB', body[:10])
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    step = {2: 3, 6: 4}[colour]
    stride, raw, rows, previous = width * step, zlib.decompress(idat), [], bytearray(width * step)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b, c = previous[x], (previous[x - step] if x >= step else 0)
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return step, b''.join(rows)

work, failed = sys.argv[1], False
for t in sys.argv[2:]:
    step, a = pixels(f'{work}/desktop_{t}.png')
    _, b = pixels(f'{work}/es_{t}.png')
    count = len(a) // step
    near = sum(1 for i in range(count)
               if max(abs(a[i * step + k] - b[i * step + k]) for k in range(step)) <= 8)
    same = sum(1 for i in range(count) if a[i * step:(i + 1) * step] == b[i * step:(i + 1) * step])
    share = near / count
    print(f'{t:>5} s: {same}/{count} pixels identical, {100 * share:.3f} % within 8/255')
    failed = failed or share < 0.99
print('FAIL: a frame is less than 99 % near' if failed else 'PASS')
sys.exit(1 if failed else 0)
PY
