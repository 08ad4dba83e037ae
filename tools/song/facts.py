"""The song's fixed facts and the figures the script reports: the table sizes, the given pattern
numbers and order slots, each track's first note, note count and range, and figures of harmony
and movement read from the finished tables.
"""
from .form import CHORDS, PATTERN_COUNT, ROWS, SLOTS, THIRDS, TRACKS
from .instruments import INSTRUMENTS

# The per-track facts the song keeps: first note-on row, number of note-ons, lowest and highest.
TRACK_FACTS = [
    (0, 261, 38, 78), (32, 120, 38, 83), (12, 78, 40, 95), (224, 73, 52, 83), (384, 33, 47, 71),
    (544, 142, 38, 83), (816, 133, 52, 86), (1152, 12, 55, 72), (64, 339, 40, 40),
    (72, 401, 43, 53), (200, 115, 40, 52), (148, 55, 28, 28), (1424, 22, 64, 95),
]

PITCHED = [0, 1, 2, 3, 4, 5, 6, 7, 12]       # the tracks that play the harmony
DROPS = [(34, 50), (51, 66), (105, 128)]       # bars with the kick on every beat


def check(table, orders):
    """The facts the tables break, as readable lines; none when the song keeps them all."""
    problems = []
    if len(table) != PATTERN_COUNT:
        problems.append(f'{len(table)} distinct patterns, not {PATTERN_COUNT}')
    used = {n for order in orders for n in order}
    unused = sorted(set(table) - used)
    if unused:
        problems.append(f'patterns never used: {unused}')
    if orders[0][:16] != [1, 2, 3, 4, 5, 4, 6, 4, 5, 7, 6, 4, 8, 0, 0, 0]:
        problems.append(f'track 0 opens {orders[0][:16]}')
    if orders[8][:16] != [0, 0, 0, 0, 135, 8, 8, 8, 135, 8, 8, 8, 136, 137, 138, 139]:
        problems.append(f'track 8 opens {orders[8][:16]}')
    for k, order in enumerate(orders):
        if order[-3:] != [0, 0, 0]:
            problems.append(f'track {k} does not end in three silent slots')
    if not (38 in orders[1] and 38 in orders[12]):
        problems.append('pattern 38 is not shared by tracks 1 and 12')
    for n in (2, 3, 4, 7):
        users = [k for k, order in enumerate(orders) if n in order]
        if len(users) < 2:
            problems.append(f'pattern {n} is used by tracks {users} only')
    last_on = 0
    for k, order in enumerate(orders):
        rows = [table[n][r] for n in order for r in range(ROWS)]
        ons = [(i, v) for i, v in enumerate(rows) if 2 <= v <= 127]
        first, count, low, high = TRACK_FACTS[k]
        got = (ons[0][0] if ons else None, len(ons),
               min(v for _, v in ons) if ons else None, max(v for _, v in ons) if ons else None)
        if got != (first, count, low, high):
            problems.append(f'track {k}: first/count/low/high {got}, '
                            f'wanted {(first, count, low, high)}')
        if ons:
            last_on = max(last_on, ons[-1][0])
    if last_on != 2192:
        problems.append(f'the last note-on falls in row {last_on}, not 2192')
    thirds, seconds, off_row0 = harmony_figures(table, orders)
    if thirds < 0.5:
        problems.append(f'the chord\'s third sounds on only {100 * thirds:.0f} % '
                        'of the played rows')
    if seconds:
        problems.append(f'{seconds} rows of minor seconds in close register in bars 115-120')
    if off_row0 < 1 / 3:
        problems.append(f'only {100 * off_row0:.0f} % of the bass notes in the drops '
                        'move off row 0')
    return problems



def sounding(table, order):
    """The note each row of a track sounds (None when released or silent), read as the engine
    plays it: a note-on sounds until a note-off row."""
    result, note = [], None
    for n in order:
        for v in table[n]:
            if v == 0 or v >= 128:
                note = None
            elif v >= 2:
                note = v
            result.append(note)
    return result


def harmony_figures(table, orders):
    """Figures of harmony and movement, read from the tables against the chord of each bar."""
    notes = {k: sounding(table, orders[k]) for k in range(TRACKS)}
    played = with_third = 0
    for row in range(SLOTS * ROWS):
        heard = [notes[k][row] for k in PITCHED if notes[k][row] is not None]
        if heard:
            played += 1
            with_third += any(n % 12 == THIRDS[CHORDS[row // ROWS]] for n in heard)
    seconds = 0                                  # minor seconds in close register, finale
    for row in range(115 * ROWS, 121 * ROWS):
        heard = sorted(notes[k][row] for k in PITCHED if notes[k][row] is not None)
        seconds += any(b - a in (1, 13) for i, a in enumerate(heard) for b in heard[i + 1:])
    bass_ons = [(row % ROWS) for first, last in DROPS
                for row in range(first * ROWS, (last + 1) * ROWS)
                if 2 <= table[orders[1][row // ROWS]][row % ROWS] <= 127]
    off_row0 = sum(r != 0 for r in bass_ons) / max(1, len(bass_ons))
    return with_third / played, seconds, off_row0


def summary(table, orders):
    """Prints each track's notes against its facts, the table sizes and the figures."""
    for k, order in enumerate(orders):
        rows = [table[n][r] for n in order for r in range(ROWS)]
        ons = [v for v in rows if 2 <= v <= 127]
        first = next((i for i, v in enumerate(rows) if 2 <= v <= 127), None)
        print(f'track {k:2d}: first {first}, {len(ons)} notes (want {TRACK_FACTS[k][1]}),'
              f' {min(ons) if ons else "-"}..{max(ons) if ons else "-"}')
    print(f'{len(table)} distinct patterns (want {PATTERN_COUNT})')
    codes = sum(len(u) + 1 for _, u in INSTRUMENTS)
    params = sum(len(p) for _, u in INSTRUMENTS for _, p, _ in u)
    print(f'{codes} unit codes, {params} parameter bytes')
    thirds, seconds, off_row0 = harmony_figures(table, orders)
    print(f'chord third sounding on {100 * thirds:.0f} % of the rows where pitched tracks play;'
          f' {seconds} rows of minor seconds in bars 115-120;'
          f' {100 * off_row0:.0f} % of the bass notes in the drops off row 0')
