"""The song's shape and harmony: table sizes, the sections with a chord per bar, and the chord
tones the parts draw their notes from.

One bar is one pattern: 16 rows of a sixteenth note each at 130 beats per minute. The song is in
E minor (note 52 is E2, 82.4 Hz; note 69 is 220 Hz).
"""
ROWS = 16
SLOTS = 141
TRACKS = 13
PATTERN_COUNT = 172

# The main phrase is i - VI - III - VII, two bars each.

CHORD_TONES = {            # a low voicing; parts shift it by octaves
    'Em': (52, 55, 59), 'C': (48, 52, 55), 'G': (55, 59, 62), 'D': (50, 54, 57),
    'Am': (57, 60, 64), 'Bm': (59, 62, 66),
}
MAIN = ['Em', 'Em', 'C', 'C', 'G', 'G', 'D', 'D']
THIRDS = {'Em': 7, 'C': 4, 'G': 11, 'D': 6, 'Am': 0, 'Bm': 2}   # pitch class of each chord's third

SECTIONS = [   # (first bar, name, chords)
    (0, 'intro', MAIN + ['Em', 'Em', 'C', 'C', 'Em', 'D']),
    (14, 'rise', MAIN + ['C', 'D']),
    (24, 'pluck', MAIN + ['C', 'D']),
    (34, 'lead', MAIN + MAIN + ['D']),
    (51, 'arp', MAIN + MAIN),
    (67, 'break', ['Am', 'Am', 'C', 'C', 'D']),
    (72, 'bridge', ['C', 'C', 'G', 'G', 'D', 'D', 'Em', 'Em', 'C', 'C', 'G', 'G', 'D', 'D',
                    'Em', 'Em', 'D']),
    (89, 'closing', MAIN + MAIN),
    (105, 'finale', MAIN + MAIN + MAIN),
    (129, 'outro', MAIN + ['Em']),
    (138, 'silence', ['Em', 'Em', 'Em']),
]
CHORDS = [c for _, _, chords in SECTIONS for c in chords]
assert len(CHORDS) == SLOTS, len(CHORDS)
SECTION_START = {name: first for first, name, _ in SECTIONS}


def tones(chord, low):
    """The chord's tones from note `low` upwards, over two octaves."""
    result = []
    for octave in range(-24, 48, 12):
        result += [t + octave for t in CHORD_TONES[chord] if t + octave >= low]
    return sorted(result)[:7]


def root(chord, low):
    r = CHORD_TONES[chord][0]
    while r < low:
        r += 12
    while r >= low + 12:
        r -= 12
    return r


def third(chord, low):
    """The chord's third, at or above note `low`."""
    note = low + (THIRDS[chord] - low) % 12
    return note
