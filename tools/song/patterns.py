"""Patterns and tracks: a pattern is one bar of 16 row values, a track a list of 141 patterns.

Text form of a pattern: a number starts that note, '-' holds, '.' releases. The song's given
patterns keep fixed numbers; number_patterns numbers the rest in the order the tracks first use
them and builds each track's pattern order.
"""
from .form import CHORDS, PATTERN_COUNT, ROWS, SLOTS


def P(text):
    rows = []
    for token in text.split():
        rows.append(1 if token == '-' else 0 if token == '.' else int(token))
    assert len(rows) == ROWS, text
    return tuple(rows)


def notes_at(events, length=1):
    """events: {row: note}; each note holds `length` rows, then releases."""
    rows = [0] * ROWS
    for row, note in sorted(events.items()):
        rows[row] = note
        for r in range(row + 1, min(ROWS, row + length)):
            if r not in events:
                rows[r] = 1
    return tuple(rows)


SILENT = P('. . . . . . . . . . . . . . . .')
HOLD = P('- - - - - - - - - - - - - - - -')
HOLD_RELEASE = P('- - - - - - - - - - - - . . . .')


def held(note):
    return P(f'{note} - - - - - - - - - - - - - - -')


def held_release(note, rows=12):
    return tuple([note] + [1] * (rows - 1) + [0] * (ROWS - rows))


# Patterns with fixed numbers: the given ones and those the intro's order names.
PINNED = {
    0: SILENT,
    1: P('52 - - - - - - - - - - - - - - -'),
    2: HOLD_RELEASE,
    3: held(55),
    4: HOLD,
    5: held(59),
    6: held(57),
    7: P('- - - - - - - - 62 - - - - - - -'),
    8: P('40 - - - . . . . . . . . . . . .'),
    38: held(71),
    135: P('40 . . . . . . . . . 40 . . . . .'),
    136: P('40 - - . . . 40 - . . . . . . 40 .'),
    137: P('40 . . . . . 40 . . . 40 . 40 . 40 .'),
    138: P('40 . . . . . 40 . . . 40 . . . . .'),
    139: P('40 . . . . . 40 . 40 . . . . . . .'),
    147: P('. . 43 . 52 - . . . . 52 . . . . .'),
}


# ---------------------------------------------------------------------------------------------
# Building a track.

def track_of(default=SILENT):
    return [default] * SLOTS


def put(track, first, patterns):
    for i, p in enumerate(patterns):
        track[first + i] = p


def each_bar(first, last, make):
    """make(bar, chord, index) -> pattern, for bars first..last inclusive."""
    return [make(bar, CHORDS[bar], bar - first) for bar in range(first, last + 1)]


# ---------------------------------------------------------------------------------------------
# Numbering.

def number_patterns(parts):
    """The pattern table {number: rows} and each track's order of pattern numbers."""
    table = dict(PINNED)
    by_content = {}
    for number, rows in PINNED.items():
        assert rows not in by_content, f'pinned pattern {number} repeats {by_content.get(rows)}'
        by_content[rows] = number
    free = (n for n in range(PATTERN_COUNT) if n not in PINNED)
    orders = []
    for track in parts:
        order = []
        for rows in track:
            if rows not in by_content:
                number = next(free, None)
                if number is None:
                    number = len(table)
                table[number] = rows
                by_content[rows] = number
            order.append(by_content[rows])
        orders.append(order)
    return table, orders
