#!/usr/bin/env python3
# Generates the vertex and index tables of the figure scene's twenty shapes (S0 to S19) and writes
# them into scene/figure_data.cpp between the "generated shapes" markers. The modelled shapes are
# boxes with further boxes pulled out of their faces; the sphere and the ellipsoid are exact rings;
# the walker head is a ring model. Every shape is checked before anything is written: counts,
# bounding box, closed surface with consistent winding and outward-facing triangles.
#
# Usage: python3 tools/figure_shapes.py [path/to/figure_data.cpp]

import math
import os
import sys

# Corner k of a box takes the high x by bit 0, the high y by bit 1 and the high z by bit 2. The
# six quads are counter-clockwise seen from outside; written as (a, b, c), (c, d, a) they give the
# one index list every 8-vertex shape shares.
BOX_QUADS = [
    ("-z", (0, 2, 3, 1)),
    ("+z", (4, 5, 7, 6)),
    ("-y", (0, 1, 5, 4)),
    ("+x", (1, 3, 7, 5)),
    ("+y", (3, 2, 6, 7)),
    ("-x", (2, 0, 4, 6)),
]
AXES = {"x": 0, "y": 1, "z": 2}


ROLES = {
    "S0": "dog body",
    "S1": "dog leg",
    "S2": "dog head",
    "S3": "dog's lower jaw",
    "S4": "tail segment",
    "S5": "lead",
    "S6": "walker torso",
    "S7": "walker leg",
    "S8": "walker arm",
    "S9": "hand",
    "S10": "walker head",
    "S11": "cap",
    "S12": "torso of walker C",
    "S13": "skirt",
    "S14": "blouse",
    "S15": "sphere: puffed sleeve",
    "S16": "vehicle body",
    "S17": "wheel",
    "S18": "ellipsoid: ball",
    "S19": "long hair",
}


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


class Shape:
    def __init__(self, name):
        self.name = name
        self.what = ROLES[name]
        self.vertices = []
        self.quads = {}  # face name -> corner indices, counter-clockwise from outside
        self.order = []  # face names in index-list order
        self.triangles = None  # set instead of quads by the ring shapes

    def add(self, p):
        self.vertices.append(tuple(float(c) for c in p))
        return len(self.vertices) - 1

    def box(self, lo, hi, moved=None):
        """An axis-aligned box; moved maps a corner number to its moved position."""
        for k in range(8):
            p = (hi[0] if k & 1 else lo[0], hi[1] if k & 2 else lo[1], hi[2] if k & 4 else lo[2])
            if moved and k in moved:
                p = moved[k]
            self.add(p)
        for name, quad in BOX_QUADS:
            self.quads[name] = quad
            self.order.append(name)
        return self

    def pull(self, face, at, u_range, v_range):
        """Pulls a box out of a whole face: the face moves to the axis-aligned rectangle at the
        given coordinate ("y=-2.174") spanning u_range and v_range on the two other axes (in x, y,
        z order); the four new side quads join the old outline to the new one."""
        axis_name, value = at.split("=")
        axis = AXES[axis_name]
        others = [a for a in range(3) if a != axis]
        old = self.quads[face]
        corners = [self.vertices[i] for i in old]
        centre = [sum(c[a] for c in corners) / 4.0 for a in range(3)]
        new = []
        for c in corners:
            p = [0.0, 0.0, 0.0]
            p[axis] = float(value)
            for other, span in zip(others, (u_range, v_range)):
                p[other] = span[1] if c[other] > centre[other] else span[0]
            new.append(self.add(p))
        a, b, c, d = old
        a2, b2, c2, d2 = new
        self.quads[face] = (a2, b2, c2, d2)
        sides = [(a, b, b2, a2), (b, c, c2, b2), (c, d, d2, c2), (d, a, a2, d2)]
        for edge, quad in enumerate(sides):
            side = "%s/%d" % (face, edge)
            while side in self.quads:  # a chained pull of the same face
                side += "'"
            self.quads[side] = quad
            self.order.append(side)
        return self

    def index_list(self):
        if self.triangles is not None:
            return list(self.triangles)
        out = []
        for name in self.order:
            a, b, c, d = self.quads[name]
            out.append((a, b, c))
            out.append((c, d, a))
        return out


def ring_shape(name, bottom_pole, rings, top_pole, pole_first_is_top):
    """Poles and rings of eight. With pole_first_is_top the top pole is vertex 0 (sphere order),
    otherwise the bottom pole is. Rings are listed from vertex 1 onwards."""
    s = Shape(name)
    first, last = (top_pole, bottom_pole) if pole_first_is_top else (bottom_pole, top_pole)
    s.add(first)
    for ring in rings:
        for p in ring:
            s.add(p)
    s.add(last)
    n = len(rings)
    end = 1 + 8 * n
    r = lambda j, m: 1 + 8 * j + (m % 8)
    tris = []
    # Fan at vertex 0, the bands, the fan at the last vertex; flipped when vertex 0 is the bottom
    # so that every triangle still faces outward.
    for m in range(8):
        tris.append((0, r(0, m), r(0, m + 1)))
    for j in range(n - 1):
        for m in range(8):
            tris.append((r(j, m), r(j + 1, m), r(j + 1, m + 1)))
            tris.append((r(j, m), r(j + 1, m + 1), r(j, m + 1)))
    for m in range(8):
        tris.append((end, r(n - 1, m + 1), r(n - 1, m)))
    if not pole_first_is_top:
        tris = [(a, c, b) for a, b, c in tris]
    s.triangles = tris
    return s


def ellipsoid(name, a, c):
    rings = []
    for j in (1, 2, 3):
        theta = math.radians(45.0 * j)
        ring = []
        for m in range(8):
            phi = math.radians(90.0 + 45.0 * m)
            ring.append((a * math.sin(theta) * math.cos(phi), a * math.sin(theta) * math.sin(phi),
                         c * math.cos(theta)))
        rings.append(ring)
    return ring_shape(name, (0.0, 0.0, -c), rings, (0.0, 0.0, c), True)


def head_ring(z, left, right, front, back, front_tip=None):
    """Eight points around a head cross-section at height z, azimuth 90° + 45°·m (m = 0 at the
    back, +y; m = 4 at the face, -y). front_tip replaces the face point (the nose)."""
    pts = []
    for m in range(8):
        phi = math.radians(90.0 + 45.0 * m)
        cx, cy = math.cos(phi), math.sin(phi)
        rx = right if cx > 1e-9 else left
        ry = back if cy > 1e-9 else front
        x = rx * cx
        y = ry * cy
        if abs(cx) < 1e-9:
            x = 0.0
        if abs(cy) < 1e-9:
            y = 0.0
        pts.append((x, y, z))
    if front_tip is not None:
        pts[4] = (0.0, -front_tip, z)
    return pts


def shapes():
    out = []

    # S0 dog body: the trunk with a chest pulled out of its front (-y) face.
    out.append(Shape("S0").box((-1.037, -1.70, 0.0), (1.037, 1.515, 1.381))
               .pull("-y", "y=-2.174", (-0.78, 0.78), (0.30, 1.381)))

    # S1 dog leg, hip at the origin: thigh, shin, ankle and a paw reaching forward (-y).
    out.append(Shape("S1").box((-0.1303, -0.17, -0.45), (0.1303, 0.1813, 0.1339))
               .pull("-z", "z=-0.93", (-0.085, 0.085), (-0.11, 0.10))
               .pull("-z", "z=-1.07", (-0.10, 0.10), (-0.20, 0.11))
               .pull("-z", "z=-1.154", (-0.1303, 0.1303), (-0.3557, 0.13)))

    # S2 dog head on its neck: skull, snout forward (-y), neck down to the origin, and an ear
    # pulled up out of each side.
    out.append(Shape("S2").box((-0.30, -0.24, 0.40), (0.30, 0.36, 0.80))
               .pull("-y", "y=-0.58", (-0.19, 0.19), (0.44, 0.68))
               .pull("-z", "z=0.0", (-0.24, 0.24), (0.0, 0.58))
               .pull("+x", "x=0.3915", (0.02, 0.20), (0.94, 1.016))
               .pull("-x", "x=-0.3915", (0.02, 0.20), (0.94, 1.016)))

    # S3 lower jaw, hinged at the origin, narrowing towards its tip (-y).
    out.append(Shape("S3").box((-0.2175, -0.7435, -0.0708), (0.2175, 0.2594, 0.1177), moved={
        0: (-0.13, -0.7435, -0.0708), 1: (0.13, -0.7435, -0.0708),
        4: (-0.13, -0.7435, 0.06), 5: (0.13, -0.7435, 0.06)}))

    # S4 tail segment, S5 lead, S9 hand, S17 wheel: exact boxes.
    out.append(Shape("S4").box((-0.137761, -0.115363, -0.043377), (0.137761, 0.479185, 0.232145)))
    out.append(Shape("S5").box((-0.0492575, -0.0492575, 0.0), (0.0492575, 0.0492575, 5.49405)))

    # S6 walker torso: broad shoulders, narrower hips.
    out.append(Shape("S6").box((-0.6236, -0.3034, -0.1732), (0.6223, 0.3034, 1.305), moved={
        0: (-0.45, -0.24, -0.1732), 1: (0.45, -0.24, -0.1732),
        2: (-0.45, 0.24, -0.1732), 3: (0.45, 0.24, -0.1732),
        5: (0.6223, -0.3034, 1.305), 7: (0.6223, 0.3034, 1.305)}))

    # S7 walker leg, hip at the origin: thigh, shin and a foot reaching forward (-y). Its width
    # sits off centre; the two legs of a walker are placed so that they mirror each other.
    out.append(Shape("S7").box((-0.1179, -0.20, -0.75), (0.3876, 0.2854, 0.1892))
               .pull("-z", "z=-1.46", (-0.07, 0.33), (-0.14, 0.20))
               .pull("-z", "z=-1.64", (-0.09, 0.36), (-0.5241, 0.20)))

    # S8 walker arm, shoulder at the origin: upper arm and a forearm bent forward.
    out.append(Shape("S8").box((-0.1555, -0.14, -0.46), (0.1555, 0.1658, 0.133))
               .pull("-z", "z=-0.8582", (-0.12, 0.12), (-0.4253, -0.16)))

    out.append(Shape("S9").box((-0.139754, -0.0702963, -0.0629372),
                               (0.0879794, 0.0702963, 0.149437)))

    # S10 walker head: five cross-sections from the chin to the crown, a nose on the middle one.
    rings = [
        head_ring(0.02, 0.17, 0.17, 0.20, 0.15),
        head_ring(0.20, 0.33, 0.33, 0.34, 0.29),
        head_ring(0.40, 0.4268, 0.4196, 0.36, 0.342, front_tip=0.4422),
        head_ring(0.58, 0.37, 0.37, 0.33, 0.32),
        head_ring(0.74, 0.24, 0.24, 0.22, 0.21),
    ]
    out.append(ring_shape("S10", (0.0, -0.02, -0.06953), rings, (0.0, 0.0, 0.8103), False))

    # S11 cap: crown, a rounded top and the peak pulled forward (-y).
    out.append(Shape("S11").box((-0.296, -0.30, -0.05345), (0.296, 0.3388, 0.25))
               .pull("+z", "z=0.4101", (-0.21, 0.21), (-0.21, 0.25))
               .pull("-y", "y=-0.8887", (-0.25, 0.25), (-0.05345, -0.01)))

    # S12 torso of walker C, narrower at the waist.
    out.append(Shape("S12").box((-0.5801, -0.3034, -0.1732), (0.5801, 0.3034, 0.8425), moved={
        0: (-0.40, -0.24, -0.1732), 1: (0.40, -0.24, -0.1732),
        2: (-0.40, 0.24, -0.1732), 3: (0.40, 0.24, -0.1732)}))

    # S13 skirt, flaring towards its hem.
    out.append(Shape("S13").box((-0.8525, -0.5051, -0.4498), (0.8455, 0.4783, 0.3457), moved={
        4: (-0.44, -0.27, 0.3457), 5: (0.44, -0.27, 0.3457),
        6: (-0.44, 0.27, 0.3457), 7: (0.44, 0.27, 0.3457)}))

    # S14 blouse, broad at the shoulders.
    out.append(Shape("S14").box((-0.7274, -0.4512, 0.0), (0.7274, 0.4512, 0.8293), moved={
        0: (-0.50, -0.34, 0.0), 1: (0.50, -0.34, 0.0),
        2: (-0.50, 0.34, 0.0), 3: (0.50, 0.34, 0.0)}))

    out.append(ellipsoid("S15", 0.347673, 0.347673))

    # S16 vehicle, front at +y: chassis, bonnet and bumper, boot and bumper, underbody, cabin
    # and roof.
    out.append(Shape("S16").box((-2.001, -4.60, -1.20), (2.001, 4.60, 0.95))
               .pull("+y", "y=5.10", (-1.90, 1.90), (-1.10, 0.60))
               .pull("+y", "y=5.437", (-1.80, 1.80), (-1.10, -0.55))
               .pull("-y", "y=-5.10", (-1.90, 1.90), (-1.10, 0.80))
               .pull("-y", "y=-5.463", (-1.80, 1.80), (-1.10, -0.55))
               .pull("-z", "z=-1.597", (-1.60, 1.60), (-4.00, 4.00))
               .pull("+z", "z=2.30", (-1.85, 1.85), (-4.40, 2.60))
               .pull("+z", "z=2.875", (-1.70, 1.70), (-4.20, 1.90)))

    out.append(Shape("S17").box((-0.8, -0.8, 0.0), (0.8, 0.8, 0.943356)))
    out.append(ellipsoid("S18", 0.374231, 0.227229))

    # S19 long hair, worn turned half round so that its -y side falls down the back: the crown,
    # a mass behind the head and two steps of hair hanging down.
    out.append(Shape("S19").box((-0.4614, -0.42, -0.04), (0.4614, 0.2244, 0.2713))
               .pull("-y", "y=-0.7302", (-0.42, 0.42), (-0.45, 0.20))
               .pull("-y/0", "z=-0.85", (-0.40, 0.40), (-0.72, -0.46))
               .pull("-y/0", "z=-1.159", (-0.30, 0.30), (-0.68, -0.50)))
    return out


# Vertex count, triangle count, box min, box max of every shape, as the cast needs them.
EXPECTED = {
    "S0": (12, 20, (-1.037, -2.174, 0), (1.037, 1.515, 1.381)),
    "S1": (20, 36, (-0.1303, -0.3557, -1.154), (0.1303, 0.1813, 0.1339)),
    "S2": (24, 44, (-0.3915, -0.58, 0), (0.3915, 0.58, 1.016)),
    "S3": (8, 12, (-0.2175, -0.7435, -0.0708), (0.2175, 0.2594, 0.1177)),
    "S4": (8, 12, (-0.137761, -0.115363, -0.043377), (0.137761, 0.479185, 0.232145)),
    "S5": (8, 12, (-0.0492575, -0.0492575, 0), (0.0492575, 0.0492575, 5.49405)),
    "S6": (8, 12, (-0.6236, -0.3034, -0.1732), (0.6223, 0.3034, 1.305)),
    "S7": (16, 28, (-0.1179, -0.5241, -1.64), (0.3876, 0.2854, 0.1892)),
    "S8": (12, 20, (-0.1555, -0.4253, -0.8582), (0.1555, 0.1658, 0.133)),
    "S9": (8, 12, (-0.139754, -0.0702963, -0.0629372), (0.0879794, 0.0702963, 0.149437)),
    "S10": (42, 80, (-0.4268, -0.4422, -0.06953), (0.4196, 0.342, 0.8103)),
    "S11": (16, 28, (-0.2961, -0.8887, -0.05345), (0.2961, 0.3388, 0.4101)),
    "S12": (8, 12, (-0.5801, -0.3034, -0.1732), (0.5801, 0.3034, 0.8425)),
    "S13": (8, 12, (-0.8525, -0.5051, -0.4498), (0.8455, 0.4783, 0.3457)),
    "S14": (8, 12, (-0.7274, -0.4512, 0), (0.7274, 0.4512, 0.8293)),
    "S15": (26, 48, (-0.3477, -0.3477, -0.3477), (0.3477, 0.3477, 0.3477)),
    "S16": (36, 68, (-2.001, -5.463, -1.597), (2.001, 5.437, 2.875)),
    "S17": (8, 12, (-0.8, -0.8, 0), (0.8, 0.8, 0.943356)),
    "S18": (26, 48, (-0.3742, -0.3742, -0.2272), (0.3742, 0.3742, 0.2272)),
    "S19": (20, 36, (-0.4614, -0.7302, -1.159), (0.4614, 0.2244, 0.2713)),
}


def check(shape):
    problems = []
    verts = shape.vertices
    tris = shape.index_list()
    nv, nt, lo, hi = EXPECTED[shape.name]
    if len(verts) != nv or len(tris) != nt:
        problems.append("counts %d/%d, want %d/%d" % (len(verts), len(tris), nv, nt))
    for a in range(3):
        got_lo = min(v[a] for v in verts)
        got_hi = max(v[a] for v in verts)
        if abs(got_lo - lo[a]) > 6e-4 or abs(got_hi - hi[a]) > 6e-4:
            problems.append("axis %d spans %g..%g, want %g..%g" % (a, got_lo, got_hi, lo[a], hi[a]))
    # Closed and consistently wound: every directed edge once, and its reverse once.
    edges = {}
    for t in tris:
        for i in range(3):
            e = (t[i], t[(i + 1) % 3])
            edges[e] = edges.get(e, 0) + 1
    for (a, b), n in edges.items():
        if n != 1 or edges.get((b, a), 0) != 1:
            problems.append("edge %d-%d not shared by exactly two opposite triangles" % (a, b))
            break
    used = {i for t in tris for i in t}
    if len(used) != len(verts):
        problems.append("unused vertices")
    # Outward: positive enclosed volume, and no triangle of zero area.
    volume = 0.0
    for a, b, c in tris:
        pa, pb, pc = verts[a], verts[b], verts[c]
        volume += dot(pa, cross(pb, pc)) / 6.0
        n = cross(sub(pb, pa), sub(pc, pa))
        if dot(n, n) < 1e-12:
            problems.append("degenerate triangle %s" % ((a, b, c),))
    if volume <= 0.0:
        problems.append("inside out (volume %g)" % volume)
    # Each triangle faces away from the shape's centre wherever its plane does not pass near it:
    # catches a face wound the wrong way even when the volume stays positive.
    centre = tuple(sum(v[a] for v in verts) / len(verts) for a in range(3))
    for a, b, c in tris:
        pa = verts[a]
        n = cross(sub(verts[b], pa), sub(verts[c], pa))
        convex = shape.name in ("S4", "S5", "S9", "S15", "S17", "S18")
        if convex and dot(n, sub(pa, centre)) < -1e-9:
            problems.append("triangle %s faces inward" % ((a, b, c),))
    return problems


def fmt(x):
    s = "%.9g" % x
    if "e" not in s and "." not in s:
        s += ".0"
    return s + "f"


def emit(shape):
    lines = ["// %s: %s" % (shape.name, shape.what)]
    lines.append("constexpr float k%sPositions[] = {" % shape.name)
    for v in shape.vertices:
        lines.append("    %s, %s, %s," % tuple(fmt(c) for c in v))
    lines.append("};")
    if shape.triangles is None and len(shape.vertices) == 8:
        return lines  # the shared box index list
    lines.append("constexpr std::uint16_t k%sIndices[] = {" % shape.name)
    tris = shape.index_list()
    if shape.triangles is None:
        for i in range(0, len(tris), 2):
            (a, b, c), (_, d, _) = tris[i], tris[i + 1]
            lines.append("    %d, %d, %d, %d, %d, %d," % (a, b, c, c, d, a))
    else:
        for i in range(0, len(tris), 4):
            lines.append("    " + " ".join("%d, %d, %d," % t for t in tris[i:i + 4]))
    lines.append("};")
    return lines


BEGIN = "// ---- generated shapes (tools/figure_shapes.py) ----"
END = "// ---- end of generated shapes ----"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "scene", "figure_data.cpp")
    all_shapes = shapes()
    failed = False
    for s in all_shapes:
        for p in check(s):
            print("%s: %s" % (s.name, p))
            failed = True
    if failed:
        sys.exit(1)
    body = [BEGIN]
    for s in all_shapes:
        body.extend(emit(s))
        body.append("")
    body.append(END)
    text = open(path).read()
    start = text.index(BEGIN)
    stop = text.index(END) + len(END)
    text = text[:start] + "\n".join(body) + text[stop:]
    open(path, "w").write(text)
    print("wrote %d shapes into %s" % (len(all_shapes), path))


if __name__ == "__main__":
    main()
