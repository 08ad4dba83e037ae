"""Track 1, the bass: a round, low voice (D1 to C2) that ducks under every beat of the kick and
fills the space between the kicks, legato through each section; a high B over the snare rolls
into the drops.

The bass is written as lines of notes, each held until the next starts, rather than bar by bar:
its notes start half a beat after the kick and often hold across bar lines.
"""
from .form import CHORDS, ROWS, SLOTS

# The bass keeps its notes between E1 and C2 (41 to 65 Hz), where the instrument's duck works
# best: the D chord stands on its third (F#1, the bass walking down E C G F#), and the second bar
# of each chord answers its first note with another tone of the chord a few steps away.
BASS_NOTE = {'Em': 40, 'C': 48, 'G': 43, 'D': 42, 'Am': 45}
BASS_ANSWER = {'Em': 47, 'C': 43, 'G': 47, 'D': 45}
LOW_BASS = {'Em': 40, 'C': 40, 'G': 43, 'D': 38}
BASS_RUNS = {41, 49, 58, 66, 112, 120, 128}      # phrase ends that walk up into the next phrase

# The intro's kicks fall where its given patterns put them, some held for a whole beat: the bass
# enters before them and then plays only in the gaps they leave, on a pedal E.
INTRO_BASS_GAPS = [(4, 2, 7), (5, 6, 8), (6, 6, 8), (8, 2, 7), (9, 6, 8), (10, 6, 8), (11, 5, 9)]
#                  (bar, first row, rows): clear of the kick and its tail


def line(song_rows, notes, end):
    """notes: (bar, row, note) in order, each held until the next one starts (legato: the bass
    leaves no gap inside a section); the last is released at (bar, row) `end`. Writes into
    song_rows, the track's rows from the song's first to its last."""
    starts = [bar * ROWS + row for bar, row, _ in notes] + [end[0] * ROWS + end[1]]
    for (_, _, note), start, stop in zip(notes, starts, starts[1:]):
        song_rows[start:stop] = [note] + [1] * (stop - start - 1)


def chord_changes(first, last, every=2, tones=None):
    """The chord's bass note at row 2 of the first bar and of every bar where the chord changes
    (at least every `every` bars). The instrument's duck runs a beat-long cycle from each note's
    start, so a note that sounds with the kick starts half a beat after one: its duck then falls
    on every beat."""
    notes, since = [], every
    for bar in range(first, last + 1):
        if since >= every or CHORDS[bar] != CHORDS[bar - 1]:
            notes.append((bar, 2, (tones or BASS_NOTE)[CHORDS[bar]]))
            since = 0
        since += 1
    return notes


def drop_line(first, last, restate=True, answers=True, answer_row=10):
    """The drops: each chord's bass note half a beat after the kick, restated in the chord's
    second bar (restate) and answered at answer_row of that bar (answers); the last bar of a
    phrase walks F#, A, B up to the E that opens the next phrase."""
    notes = []
    for bar in range(first, last + 1):
        chord = CHORDS[bar]
        r = BASS_NOTE[chord]
        second = bar > first and CHORDS[bar - 1] == chord
        if bar in BASS_RUNS:
            notes += [(bar, 2, r), (bar, 10, 45), (bar, 14, 47)]
        elif not second:
            notes.append((bar, 2, r))
        else:
            notes += (([(bar, 2, r)] if restate else []) +
                      ([(bar, answer_row, BASS_ANSWER[chord])] if answers else []))
    return notes


def bass_part():
    song_rows = [0] * (SLOTS * ROWS)
    line(song_rows, [(2, 0, 48)], (3, 12))       # C2 under the motif, before the kick enters
    for bar, first, rows in INTRO_BASS_GAPS:
        line(song_rows, [(bar, first, 40)], (bar, first + rows))
    # The snare roll into the first drop has no kick under it: there the bass leaves the low end
    # for a high B (the sixth of the D chord), softened by the instrument's low pass, and lets
    # it go on the drop's first beat, where the kick needs the headroom.
    # The builds just before the drops (the pluck and the closing section) stand on the lowest
    # tones, E1 under C and D1 under D: the drop that follows rises to C2 and sounds fuller.
    line(song_rows, chord_changes(16, 23) + chord_changes(24, 32, tones=LOW_BASS) + [(33, 0, 83)],
         (34, 0))
    line(song_rows, drop_line(34, 50) + drop_line(51, 66, restate=False, answers=False), (67, 0))
    # The breakdown's last bar: the high B (the sixth of the D chord) over the pads, let go
    # where the bridge begins; the bar before the finale leaves the snare roll on its own.
    line(song_rows, [(71, 0, 71)], (72, 0))
    line(song_rows, chord_changes(76, 88) + chord_changes(89, 103, tones=LOW_BASS), (104, 0))
    # The finale's last phrase answers sooner.
    line(song_rows, drop_line(105, 120) + drop_line(121, 128, answer_row=6) +
         chord_changes(129, 136), (137, 0))
    return [tuple(song_rows[i:i + ROWS]) for i in range(0, len(song_rows), ROWS)]
