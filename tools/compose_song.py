#!/usr/bin/env python3
"""Composes the show's song and writes synth/song_data.cpp.

The song is written here in a readable form: a chord per bar, each track's part section by
section as rows of notes ('52' starts note 52, '-' holds, '.' releases), and the instrument
programs with their parameter bytes. The script numbers the distinct patterns, builds the
thirteen pattern orders, checks the song's fixed facts (table sizes, the given patterns and order
slots, each track's first note, note count and range) and emits the C++ tables, one row per line.

  tools/compose_song.py              write synth/song_data.cpp and print a summary
  tools/compose_song.py --check      only check and print the summary

One bar is one pattern: 16 rows of a sixteenth note each at 130 beats per minute. The song is in
E minor (note 52 is E2, 82.4 Hz; note 69 is 220 Hz).
"""
import os
import sys

ROWS = 16
SLOTS = 141
TRACKS = 13
PATTERN_COUNT = 172

# ---------------------------------------------------------------------------------------------
# Harmony: one chord per bar. The main phrase is i - VI - III - VII, two bars each.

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
    (72, 'bridge', ['C', 'C', 'G', 'G', 'D', 'D', 'Em', 'Em', 'C', 'C', 'G', 'G', 'D', 'D', 'Em', 'Em', 'D']),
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


# ---------------------------------------------------------------------------------------------
# Patterns: 16 row values. Text form: a number starts that note, '-' holds, '.' releases.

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
# The kick's body rings at full level for as long as a note holds and a row into its release,
# so the grooves leave the snare's rows (4 and 12) to the snare.
KICK_HALF, KICK_GROOVE, KICK_FILL, KICK_BROKEN, KICK_ONE = (PINNED[135], PINNED[138], PINNED[139],
                                                           PINNED[136], PINNED[8])

# ---------------------------------------------------------------------------------------------
# The parts. Each track is a list of 141 patterns.

def track_of(default=SILENT):
    return [default] * SLOTS


def put(track, first, patterns):
    for i, p in enumerate(patterns):
        track[first + i] = p


def each_bar(first, last, make):
    """make(bar, chord, index) -> pattern, for bars first..last inclusive."""
    return [make(bar, CHORDS[bar], bar - first) for bar in range(first, last + 1)]


parts = [track_of() for _ in range(TRACKS)]

# --- Track 0: the sine motif, two octaves up. Long notes open the show; later arpeggios that
# its own echoes thicken, and long notes again at the end.
t0 = parts[0]
put(t0, 0, [PINNED[1], HOLD_RELEASE, PINNED[3], HOLD, PINNED[5], HOLD, PINNED[6], HOLD,
            PINNED[5], PINNED[7], PINNED[6], HOLD, PINNED[8], SILENT, SILENT, SILENT])

MOTIF_SHAPES = [(0, 1, 2, 4), (2, 1, 0, 1), (1, 2, 4, 3), (4, 2, 1, 0)]


def motif_arp(bar, chord, i):
    t = tones(chord, 52)
    shape = MOTIF_SHAPES[i % len(MOTIF_SHAPES)]
    rows = (0, 4, 7, 10)
    return notes_at({r: t[s] for r, s in zip(rows, shape)}, length=2)


def motif_eighths(bar, chord, i):
    t = tones(chord, 52)
    if chord == 'D' and i % 2 == 1:
        order = [6, 5, 4, 3, 4, 5, 6, 5]
    else:
        order = [0, 1, 2, 3, 4, 3, 2, 1] if i % 2 == 0 else [4, 3, 2, 1, 2, 3, 4, 5]
    return notes_at({2 * k: t[o] for k, o in enumerate(order)}, length=2)


def motif_slow(bar, chord, i):
    t = tones(chord, 52)
    if i % 2 == 0:
        return notes_at({0: t[2], 6: t[3]}, length=4)
    return notes_at({0: t[4], 6: t[3], 10: t[2]}, length=3)


put(t0, 16, each_bar(16, 33, motif_arp))
put(t0, 72, each_bar(72, 88, motif_eighths))
put(t0, 89, each_bar(89, 104, motif_slow))
t0[104] = notes_at({0: 62, 6: 66}, length=4)
put(t0, 129, [held(64), HOLD_RELEASE, held(67), HOLD_RELEASE, held(71), HOLD, held(69),
              P('- - - - - - - - 38 - - - - - . .'), PINNED[8]])

# --- Track 1: the bass. A round, low voice (D1 to C2) that ducks under every beat of the kick
# and fills the space between the kicks, legato through each section; a high B over the snare
# rolls into the drops.
t1 = parts[1]


BASS_ROWS = [0] * (SLOTS * ROWS)


def line(notes, end):
    """notes: (bar, row, note) in order, each held until the next one starts (legato: the bass
    leaves no gap inside a section); the last is released at (bar, row) `end`."""
    starts = [bar * ROWS + row for bar, row, _ in notes] + [end[0] * ROWS + end[1]]
    for (_, _, note), start, stop in zip(notes, starts, starts[1:]):
        BASS_ROWS[start:stop] = [note] + [1] * (stop - start - 1)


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


# The bass keeps its notes between E1 and C2 (41 to 65 Hz), where the instrument's duck works
# best: the D chord stands on its third (F#1, the bass walking down E C G F#), and the second bar
# of each chord answers its first note with another tone of the chord a few steps away.
BASS_NOTE = {'Em': 40, 'C': 48, 'G': 43, 'D': 42, 'Am': 45}
BASS_ANSWER = {'Em': 47, 'C': 43, 'G': 47, 'D': 45}
LOW_BASS = {'Em': 40, 'C': 40, 'G': 43, 'D': 38}
BASS_RUNS = {41, 49, 58, 66, 112, 120, 128}      # phrase ends that walk up into the next phrase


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


# The intro's kicks fall where its given patterns put them, some held for a whole beat: the bass
# enters before them and then plays only in the gaps they leave, on a pedal E.
line([(2, 0, 48)], (3, 12))                      # C2 under the motif, before the kick enters
INTRO_BASS_GAPS = [(4, 2, 7), (5, 6, 8), (6, 6, 8), (8, 2, 7), (9, 6, 8), (10, 6, 8), (11, 5, 9)]
#                  (bar, first row, rows): clear of the kick and its tail
for bar, first, rows in INTRO_BASS_GAPS:
    line([(bar, first, 40)], (bar, first + rows))
# The snare rolls into the two drops have no kick under them: there the bass leaves the low end
# for a high B (the sixth of the D chord), softened by the instrument's low pass, and holds it
# into the drop's first beat.
# The builds just before the drops (the pluck and the closing section) stand on the lowest tones,
# E1 under C and D1 under D: the drop that follows rises to C2 and sounds fuller.
line(chord_changes(16, 23) + chord_changes(24, 32, tones=LOW_BASS) + [(33, 0, 83)] +
     drop_line(34, 50) + drop_line(51, 66, restate=False, answers=False), (67, 0))
line(chord_changes(76, 88) + chord_changes(89, 103, tones=LOW_BASS) + [(104, 0, 71)] +
     drop_line(105, 120) + drop_line(121, 128, answer_row=6) +   # the last phrase answers sooner
     chord_changes(129, 136), (137, 0))
put(t1, 0, [tuple(BASS_ROWS[i:i + ROWS]) for i in range(0, len(BASS_ROWS), ROWS)])

# --- Track 2: crushed saws. High plinks in the intro, a riff in the rise and late in the finale.
t2 = parts[2]
put(t2, 0, [P('. . . . . . . . . . . . 88 - . .'), SILENT, P('. . . . . . . . . . . . 84 - . .'),
            SILENT, P('. . . . . . . . . . . . 86 - . .'), SILENT,
            P('. . . . . . . . . . . . 90 - . .'), P('. . . . . . . . . . 93 - . . 95 .')])


def riff(bar, chord, i):
    r = root(chord, 40)
    if i % 2:
        return notes_at({2: r + 12, 6: r, 10: r + 12, 14: r + 7}, length=2)
    return notes_at({2: r + 12, 10: r + 12}, length=2)


put(t2, 14, each_bar(14, 23, riff))
put(t2, 115, each_bar(115, 128, riff))

# --- Track 3: the bell, answering phrases in the rise and the pluck sections and the finale.
t3 = parts[3]


def bell(bar, chord, i):
    t = tones(chord, 64 if bar < SECTION_START['finale'] else 71)
    if i == 0:
        return notes_at({0: 52, 4: t[2], 8: t[1], 12: t[0]}, length=3)
    if i % 4 == 3:
        return SILENT
    if i % 2 == 0:
        return notes_at({4: t[2], 7: t[1], 10: t[0]}, length=3)
    return notes_at({4: t[3], 10: t[2]}, length=3)


put(t3, 14, each_bar(14, 18, bell))
put(t3, 67, each_bar(67, 79, bell))      # the breakdown: the bell carries the tune over the pads
t3[67] = bell(67, CHORDS[67], 2)
t3[78] = notes_at({4: 71, 10: 67}, length=5)
put(t3, 105, each_bar(105, 120, bell))
t3[117] = SILENT
t3[105] = bell(105, CHORDS[105], 2)
t3[120] = P('. . . . 81 - - 78 - - 74 - - . . .')
t3[118] = notes_at({4: 83, 10: 74}, length=3)   # B and D under the lead's F#

# --- Track 4: the warm pad, one long chord tone at a time.
t4 = parts[4]


def third(chord, low):
    """The chord's third, at or above note `low`."""
    note = low + (THIRDS[chord] - low) % 12
    return note


def pad_two_bars(bar, chord, i):
    """The pad holds each chord's third, the note that tells major from minor."""
    return held(third(chord, 52)) if i % 2 == 0 else HOLD_RELEASE


def pad_line(notes):
    """(note, bars) pairs: each note held over its bars, released in the last one's end."""
    result = []
    for note, bars in notes:
        result += [held(note)] + [HOLD] * (bars - 1)
        result[-1] = HOLD_RELEASE if bars > 1 else held_release(note)
    return result


put(t4, 24, [held(55), HOLD, held(52), held(55), held(59), held(47), held(54), held(50), held(52),
             held(54)])
put(t4, 67, each_bar(67, 71, pad_two_bars))      # the breakdown opens on the pad alone
put(t4, 34, each_bar(34, 50, pad_two_bars))
put(t4, 105, pad_line([(67, 2), (64, 2), (71, 2), (66, 2)] * 3))

# --- Track 5: the lead.
t5 = parts[5]
LEAD_A = [P('64 - - 67 - - 71 - - - 69 - 67 - - .'), P('64 - - - - - - - . . 62 - 64 - - .'),
          P('67 - - 72 - - 71 - - - 69 - 67 - - .'), P('64 - - - - - - - - - - - . . . .'),
          P('71 - - 74 - - 79 - - - 78 - 74 - - .'), P('71 - - - - - - - . . 69 - 71 - - .'),
          P('69 - - 66 - - 69 - - - 74 - 71 - - .'), P('69 - - - - - - - 66 - - - 62 - - .')]
LEAD_B = [P('76 - - - 74 - 71 - - - 74 - 76 - - -'), P('79 - - - - - 76 - - - - - 74 - - .'),
          P('76 - - - 72 - 67 - - - 72 - 76 - - -'), P('79 - - - - - 83 - - - - - - - - .'),
          P('81 - - - 79 - 74 - - - 79 - 81 - - -'), P('83 - - - - - 79 - - - 78 - - - - .'),
          P('78 - - - 74 - 69 - - - 74 - 78 - - -'), P('81 - - - - - - - 78 - - - 74 - - .')]
put(t5, 34, LEAD_A + LEAD_B + [P('66 - - - - - - - 62 - - - 38 - - .')])
put(t5, 105, LEAD_A + LEAD_B + LEAD_A[:3] + [P('64 - - - - - - - 67 - 71 - 76 - - .')])

# --- Track 6: the phase-modulated arpeggio.
t6 = parts[6]


def fm_arp(bar, chord, i):
    t = tones(chord, 52 if i % 8 < 4 else 64)
    if i % 8 >= 6:
        return notes_at({0: t[3], 3: t[2], 6: t[1], 8: t[0], 11: t[1], 14: t[2]}, length=2)
    return notes_at({0: t[0], 3: t[1], 6: t[2], 8: t[3], 11: t[2], 14: t[1]}, length=2)


def fm_sparse(bar, chord, i):
    t = tones(chord, 64 if i < 8 else 60)
    if i % 4:
        return notes_at({0: t[2], 6: t[3]}, length=4)
    return notes_at({0: t[2], 6: t[3], 10: t[4]}, length=3)


put(t6, 51, each_bar(51, 66, fm_arp))
put(t6, 72, each_bar(72, 88, fm_sparse))
t6[88] = P('86 - - - - - - - - - - - . . . .')

# --- Track 7: the second pad, long notes in the bridge.
t7 = parts[7]
put(t7, 72, [PINNED[3], HOLD, held(62), HOLD, PINNED[3], PINNED[7], HOLD, HOLD_RELEASE,
             held(60), HOLD, held(59), HOLD, held(57), HOLD, held(67), HOLD_RELEASE])
put(t7, 121, [held(64), HOLD, held(72), HOLD_RELEASE, held(67), HOLD, held(66), HOLD_RELEASE])

# --- Track 8: the kick. Each note holds for one row only: its body is a 16 Hz sine that stays
# at full level for as long as the note holds and rings on in its release, pressure that takes
# the headroom and that ordinary speakers cannot play. Four on the beat in the drops (lead, arp,
# finale) with a push into the next phrase, half time in the builds, none in the breakdown.
# The intro's sixteen bars are given.
t8 = parts[8]
put(t8, 0, [SILENT] * 4 + [KICK_HALF, KICK_ONE, KICK_ONE, KICK_ONE, KICK_HALF, KICK_ONE,
                           KICK_ONE, KICK_ONE, KICK_BROKEN, PINNED[137], KICK_GROOVE, KICK_FILL])
KICK_BEAT = P('40 . . . 40 . . . 40 . . . 40 . . .')
KICK_BEAT_PUSH = P('40 . . . 40 . . . 40 . . . 40 . 40 .')   # a phrase end pushes into the next
KICK_BEAT_STOP = P('40 . . . 40 . . . . . . . . . . .')      # the last bar before a break
KICK_HALF_TIME = P('40 . . . . . . . 40 . . . . . . .')
KICK_BAR = P('40 . . . . . . . . . . . . . . .')
KICK_PUSH_BARS = set()   # phrase ends vary in the snare and the hat, not on the kick's offbeats


def kick_drop(bar, chord, i):
    return KICK_BEAT_PUSH if bar in KICK_PUSH_BARS else KICK_BEAT


put(t8, 16, [KICK_HALF_TIME] * 8)                       # rise: half time
put(t8, 24, [KICK_BAR] * 8 + [SILENT, SILENT])          # pluck: one per bar, then the snare roll
put(t8, 34, each_bar(34, 50, kick_drop))                # drop: the lead
put(t8, 51, each_bar(51, 66, kick_drop))                # the arp keeps the drop going
put(t8, 80, [KICK_HALF_TIME] * 9)                       # the bridge builds again
put(t8, 89, [KICK_HALF_TIME] * 15 + [SILENT])           # closing: half time, the snare rolls
put(t8, 105, each_bar(105, 128, kick_drop))             # drop: the finale
t8[128] = KICK_BEAT_STOP
put(t8, 129, [KICK_HALF_TIME] * 8)                      # outro
t8[137] = KICK_BAR

# --- Track 9: the hi-hat: offbeat eighths, sixteenths at the ends of phrases, a broken figure
# in the second half of the bridge.
t9 = parts[9]
HAT_OFF = P('. . 48 . . . 48 . . . 48 . . . 48 .')
HAT_OPEN = P('. . 48 - . . 48 - . . 48 - . . 48 -')        # held: the envelope's sustain opens it
HAT_SIXTEENTHS = P('. . 48 . 46 50 48 - . . 48 . 46 50 53 -')   # around the half-time kicks
HAT_FILL = P('. . 48 50 . . 48 50 . . 48 50 . . 46 53')   # between the drop's kicks   # a drop's phrase end
HAT_ENTRY = P('. . . . . . . . 48 . . . 48 . . .')
HAT_LATE = P('. . . . . . 48 . 48 . 48 . . . 48 .')     # after a long-held kick
HAT_AROUND = P('. . . 48 . 46 . . . 48 . . . 48 . .')   # around the intro's broken kicks


def hats(steady, fill=HAT_SIXTEENTHS):
    def make(bar, chord, i):
        return fill if i % 8 == 7 else steady
    return make


put(t9, 4, [HAT_ENTRY] * 4 + [HAT_AROUND] + [HAT_LATE] * 3 + [SILENT] + [HAT_AROUND] * 3)
put(t9, 16, each_bar(16, 23, hats(HAT_OFF)))
put(t9, 30, each_bar(30, 33, hats(HAT_OFF)))    # the pluck section opens without them
t9[31] = HAT_SIXTEENTHS
put(t9, 34, each_bar(34, 50, hats(HAT_OPEN, HAT_FILL)))
put(t9, 51, each_bar(51, 66, hats(HAT_OFF, HAT_FILL)))
t9[104] = HAT_ENTRY
t9[66] = HAT_FILL
put(t9, 80, [PINNED[147]] * 9)
put(t9, 105, each_bar(105, 128, hats(HAT_OPEN, HAT_FILL)))
for bar in (40, 48, 57, 65, 111, 119):           # two-bar fills close the drops' phrases
    t9[bar] = HAT_FILL

# --- Track 10: the snare. Half time (beat three) in the builds and the drops, on two and four
# in the finale's last phrase; runs down the drums at phrase ends and a roll into each drop.
t10 = parts[10]
SNARE_HALF = P('. . . . . . . . 47 . . . . . . .')
SNARE_HALF_LOW = P('. . . . . . . . 45 . . . . . . .')   # the fourth bar of a phrase answers lower
SNARE_BACK = P('. . . . 47 . . . . . . . 47 . . .')
SNARE_BACK_LOW = P('. . . . 47 . . . . . . . 45 . . .')   # every other bar answers lower
SNARE_FILL = P('. . . . 47 . . . . . 50 . 47 . 43 40')
SNARE_RUN = P('. . . . . . . . 52 . 50 . 47 45 43 40')
SNARE_ROLL = P('47 . . . 47 . . . 47 . 47 . 47 47 50 52')   # into a drop


def snare(fills, back=()):
    def make(bar, chord, i):
        if bar in fills:
            return SNARE_FILL if bar % 2 else SNARE_RUN
        if bar in back:
            return SNARE_BACK_LOW if bar % 2 else SNARE_BACK
        return SNARE_HALF_LOW if i % 4 == 3 else SNARE_HALF
    return make


put(t10, 12, [P('. . . . . . . . 47 . 45 . 43 . 40 .'), SILENT, SNARE_BACK, SNARE_FILL])
put(t10, 16, each_bar(16, 23, snare({23})))
t10[33] = SNARE_ROLL
put(t10, 34, each_bar(34, 50, snare({41, 49})))
t10[66] = SNARE_FILL
t10[104] = SNARE_ROLL
put(t10, 105, each_bar(105, 128, snare({112, 120, 128}, back=range(121, 128))))

# --- Track 11: the low boom, tuned to E and B (the key's root and fifth): it sounds only in
# bars of Em and of G, whose chords hold both notes or the third. A soft swell of a beat, it fills
# the beats without a kick, where the bass ducks all the same: the low end keeps going there.
t11 = parts[11]


def booms(rows):
    return notes_at({row: 28 for row in rows}, length=2)


BOOM_HITS = {                      # bar: rows; the intro's between its given kicks
    9: (4, 12), 12: (10,), 14: (4, 12), 15: (4, 12),
}
for first, last, rows in ((16, 23, (4, 12)), (24, 31, (4, 8, 12)), (80, 88, (4, 12)),
                          (89, 103, (4, 12)), (129, 136, (4, 12))):
    for bar in range(first, last + 1):
        if CHORDS[bar] in ('Em', 'G'):
            BOOM_HITS[bar] = rows
for bar, rows in BOOM_HITS.items():
    t11[bar] = booms(rows)

# --- Track 12: the closing voice, from 164 seconds.
t12 = parts[12]
put(t12, 89, [PINNED[38], HOLD, held(74), HOLD, held(79), HOLD, held(78), HOLD_RELEASE,
              held(76), HOLD, held(74), HOLD, held(71), held(72), held(69), HOLD_RELEASE])
put(t12, 113, [held(79), HOLD, held(76), HOLD, held(83), HOLD, held(78), held_release(81)])
put(t12, 121, [held(83), HOLD, held(88), HOLD, held(86), HOLD, held(83), HOLD_RELEASE,
               held(95), HOLD, held(91), HOLD_RELEASE, held(88), HOLD, HOLD, HOLD_RELEASE])
t12[137] = held_release(64, 8)

# ---------------------------------------------------------------------------------------------
# Instruments: unit codes and parameter bytes, one unit per entry: (code, bytes, comment).

ENV, OSC, FLT, HOLD_SHAPER, DELAY, OP, MOD, SPLIT, OUT, SUM = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10
DROP, ADD, MUL, DUP, SWAP, ADD_PAIRS = 1, 2, 3, 4, 5, 8
SINE, RAMP, PULSE, NOISE, LFO = 1, 2, 4, 8, 16
LOW, HIGH, BAND, LOW_MINUS_HIGH = 1, 2, 4, 8


def level(main, send, lift_db):
    """Output bytes: a track's balance of dry and reverberated sound (main, send) raised by
    lift_db. Scaling both by the same factor scales the track's share of the mix exactly."""
    factor = 10 ** (lift_db / 20)
    result = [round(main * factor), round(send * factor)]
    assert max(result) <= 255, result
    return result


def pluck_pad(first_gain):
    return [
        (ENV, [40, 78, 96, 74, first_gain], 'Envelope: amplitude'),
        (ENV, [20, 76, 40, 70, 128], 'Envelope: tone'),
        (MOD, [80, 63], 'ModStore to unit 7 gain'),
        (MOD, [96, 84], 'ModStore to unit 10 cutoff'),
        (OP, [DROP], 'Drop'),
        (OSC, [64, 60, 0, 128, 64, 60, RAMP], 'Oscillator Ramp'),
        (OSC, [52, 68, 40, 120, 64, 60, RAMP], 'Oscillator Ramp, an octave down'),
        (OSC, [76, 64, 0, 64, 64, 16, SINE], 'Oscillator Sine, an octave up'),
        (OP, [ADD], 'Add'),
        (OP, [ADD], 'Add'),
        (FLT, [20, 110, HIGH], 'Filter High: the low end belongs to the bass and the kick'),
        (HOLD_SHAPER, [70, 128], 'HoldShaper: warmth'),
        (OP, [MUL], 'Multiply'),
        (SPLIT, [], 'Split'),
        (DELAY, [40, 100, 64, 64, 0, 0, 22, 1], 'Delay, 224 samples'),
        (OP, [SWAP], 'Swap'),
        (DELAY, [40, 100, 72, 48, 0, 0, 22, 1], 'Delay, 224 samples'),
        (OP, [SWAP], 'Swap'),
        (OUT, level(32, 30, 0.3), 'Output'),
    ]


INSTRUMENTS = [
    ('Instrument 0: a soft sine two octaves up with two echoes (the opening motif).', [
        (ENV, [4, 80, 64, 64, 41], 'Envelope'),
        (OSC, [88, 64, 0, 64, 64, 128, SINE], 'Oscillator Sine'),
        (OP, [MUL], 'Multiply'),
        (SPLIT, [], 'Split'),
        (DELAY, [25, 26, 52, 43, 0, 0, 16, 1], 'Delay, 1.5 ticks'),
        (OP, [SWAP], 'Swap'),
        (DELAY, [29, 64, 96, 64, 0, 0, 17, 1], 'Delay, 2 ticks'),
        (OP, [SWAP], 'Swap'),
        (OUT, [81, 90], 'Output'),
    ]),
    ('Instrument 1: a low triangle and two soft ramps, ducked on every beat (the bass).', [
        (ENV, [20, 80, 124, 64, 128], 'Envelope: amplitude, held nearly full while the note lasts'),
        (ENV, [0, 70, 0, 64, 128], 'Envelope: filter, a short bright edge on each note'),
        (MOD, [100, 108], 'ModStore to unit 13 cutoff'),
        (OP, [DROP], 'Drop'),
        (OSC, [64, 64, 110, 64, 118, 86, RAMP | LFO],
         'Oscillator Ramp Lfo: a cycle per beat, shaped nearly square, high from the kick on'),
        (MOD, [68, 100], 'ModStore to unit 12 cutoff'),
        (OP, [DROP], 'Drop'),
        (OSC, [64, 64, 32, 64, 80, 128, RAMP],
         'Oscillator Ramp: a triangle, rounded towards a sine, starting from its zero crossing'),
        (OSC, [64, 64, 64, 128, 64, 12, RAMP], 'Oscillator Ramp: a soft saw, for its overtones'),
        (OSC, [76, 64, 64, 128, 64, 12, RAMP], 'Oscillator Ramp, an octave up'),
        (OP, [ADD], 'Add'),
        (OP, [ADD], 'Add'),
        (FLT, [6, 255, LOW | HIGH],
         'Filter Low + High: a wide notch that the Lfo moves onto the bass (55 Hz) while the kick '
         'sounds and down to nothing between the kicks'),
        (FLT, [16, 128, LOW], 'Filter Low: closed to about 110 Hz once the edge has passed'),
        (OP, [MUL], 'Multiply'),
        (SPLIT, [], 'Split'),
        (DELAY, [16, 100, 40, 40, 0, 0, 17, 1], 'Delay, 2 ticks: faint, echoes fill the ducks'),
        (OP, [SWAP], 'Swap'),
        (DELAY, [16, 100, 40, 40, 27, 20, 18, 1], 'Delay, 4 ticks, slowly moving'),
        (OP, [SWAP], 'Swap'),
        (OUT, [235, 10], 'Output: little reverberation, which would fill the ducks too'),
    ]),
    ('Instrument 2: two ramps, saturated, filtered and crushed.', [
        (ENV, [2, 70, 24, 62, 80], 'Envelope'),
        (OSC, [64, 60, 0, 8, 64, 64, RAMP], 'Oscillator Ramp'),
        (OSC, [64, 68, 0, 120, 64, 64, RAMP], 'Oscillator Ramp'),
        (OP, [ADD], 'Add'),
        (HOLD_SHAPER, [84, 128], 'HoldShaper: saturation'),
        (FLT, [50, 40, LOW], 'Filter Low, resonant'),
        (FLT, [10, 128, HIGH], 'Filter High'),
        (HOLD_SHAPER, [72, 90], 'HoldShaper: lower sample rate'),
        (OP, [MUL], 'Multiply'),
        (DELAY, [36, 100, 60, 48, 0, 0, 19, 1], 'Delay, 4/3 tick'),
        (SPLIT, [], 'Split'),
        (OUT, level(52, 50, -1.7), 'Output'),
    ]),
    ('Instrument 3: a sine bell through two short combs.', [
        (ENV, [2, 76, 0, 72, 40], 'Envelope'),
        (OSC, [76, 64, 0, 64, 70, 128, SINE], 'Oscillator Sine, an octave up'),
        (OP, [MUL], 'Multiply'),
        (SPLIT, [], 'Split'),
        (DELAY, [56, 100, 88, 72, 0, 0, 20, 1], 'Delay, 144 samples'),
        (OP, [SWAP], 'Swap'),
        (DELAY, [56, 100, 88, 72, 0, 0, 21, 1], 'Delay, 160 samples'),
        (OP, [SWAP], 'Swap'),
        (OUT, level(46, 62, -0.7), 'Output'),
    ]),
    ('Instrument 4: a warm pad of two ramps and a sine, its brightness following a second envelope.',
     pluck_pad(93)),
    ('Instrument 5: a pulse and a ramp with opposed vibrato (the lead).', [
        (ENV, [30, 76, 84, 68, 36], 'Envelope'),
        (MOD, [72, 2], 'ModStore to unit 0 gain'),
        (OSC, [76, 64, 0, 48, 64, 32, PULSE], 'Oscillator Pulse'),
        (OSC, [76, 64, 0, 128, 64, 32, RAMP], 'Oscillator Ramp'),
        (OSC, [78, 64, 0, 64, 64, 22, SINE | LFO], 'Oscillator Sine Lfo, vibrato'),
        (MOD, [128, 18], 'ModStore to unit 2 detune'),
        (MOD, [0, 26], 'ModStore to unit 3 detune'),
        (OP, [DROP], 'Drop'),
        (OP, [ADD], 'Add'),
        (OP, [MUL], 'Multiply'),
        (FLT, [40, 96, LOW_MINUS_HIGH], 'Filter LowMinusHigh'),
        (FLT, [96, 128, LOW], 'Filter Low, open: the lead carries the top end'),
        (HOLD_SHAPER, [72, 128], 'HoldShaper'),
        (SPLIT, [], 'Split'),
        (DELAY, [30, 100, 56, 48, 0, 0, 17, 1], 'Delay, 2 ticks'),
        (OP, [SWAP], 'Swap'),
        (DELAY, [30, 100, 56, 48, 0, 0, 18, 1], 'Delay, 4 ticks'),
        (OP, [SWAP], 'Swap'),
        (OUT, level(58, 46, 1.3), 'Output'),
    ]),
    ('Instrument 6: a slow sine whose phase a chain of ramps modulates at the note\'s rate.', [
        (ENV, [4, 74, 40, 66, 36], 'Envelope'),
        (OSC, [64, 64, 0, 128, 64, 128, RAMP], 'Oscillator Ramp'),
        (MOD, [80, 36], 'ModStore to unit 4 phase'),
        (OP, [DROP], 'Drop'),
        (OSC, [40, 64, 0, 64, 64, 128, RAMP | LFO], 'Oscillator Ramp Lfo'),
        (MOD, [92, 60], 'ModStore to unit 7 phase'),
        (OP, [DROP], 'Drop'),
        (OSC, [28, 64, 0, 64, 64, 128, SINE | LFO], 'Oscillator Sine Lfo'),
        (FLT, [40, 80, LOW | HIGH | BAND], 'Filter Low + High + Band'),
        (OP, [MUL], 'Multiply'),
        (DELAY, [40, 100, 64, 48, 0, 0, 17, 1], 'Delay, 2 ticks'),
        (SPLIT, [], 'Split'),
        (OUT, level(66, 83, 1.3), 'Output'),
    ]),
    ('Instrument 7: instrument 4 with a lower first gain.', pluck_pad(78)),
    ('Instrument 8: a sine whose pitch falls with its shaped second envelope (the kick).', [
        (ENV, [0, 32, 96, 76, 128], 'Envelope'),
        (MOD, [128, 2], 'ModStore to unit 0 gain'),
        (ENV, [0, 70, 30, 64, 128], 'Envelope'),
        (HOLD_SHAPER, [32, 128], 'HoldShaper'),
        (MOD, [80, 49], 'ModStore to unit 6 transpose'),
        (OP, [DROP], 'Drop'),
        (OSC, [45, 64, 0, 64, 66, 128, SINE], 'Oscillator Sine'),
        (OP, [MUL], 'Multiply'),
        (SPLIT, [], 'Split'),
        (OUT, [128, 0], 'Output'),
    ]),
    ('Instrument 9: band-passed noise with two echoes (the hi-hat).', [
        (ENV, [0, 56, 100, 24, 64],
         'Envelope: a short tick over a high sustain, the hat\'s energy without a tall first peak; '
         'a held note opens the hat, which closes at once'),
        (OSC, [64, 64, 0, 64, 64, 128, NOISE], 'Oscillator Noise'),
        (OP, [MUL], 'Multiply'),
        (FLT, [108, 72, BAND], 'Filter Band'),
        (SPLIT, [], 'Split'),
        (DELAY, [32, 128, 40, 64, 0, 0, 23, 1], 'Delay, 0.75 tick'),
        (OP, [SWAP], 'Swap'),
        (DELAY, [32, 128, 40, 64, 0, 0, 24, 1], 'Delay, 0.5 tick'),
        (OP, [SWAP], 'Swap'),
        (OUT, level(38, 8, 12.8), 'Output'),
    ]),
    ('Instrument 10: a falling sine and noise through an eight-line room (the snare).', [
        (ENV, [0, 62, 0, 52, 80], 'Envelope: amplitude'),
        (MOD, [72, 2], 'ModStore to unit 0 gain'),
        (ENV, [0, 48, 0, 40, 128], 'Envelope: pitch'),
        (MOD, [76, 41], 'ModStore to unit 5 transpose'),
        (OP, [DROP], 'Drop'),
        (OSC, [84, 64, 0, 64, 80, 16, SINE], 'Oscillator Sine: a light body, the kick has the low end'),
        (OSC, [64, 64, 0, 64, 64, 128, NOISE], 'Oscillator Noise'),
        (FLT, [90, 128, LOW], 'Filter Low'),
        (OP, [ADD], 'Add'),
        (OP, [MUL], 'Multiply'),
        (FLT, [20, 128, HIGH], 'Filter High'),
        (DELAY, [22, 128, 80, 64, 0, 0, 8, 8], 'Delay, eight lines'),
        (SPLIT, [], 'Split'),
        (OUT, level(56, 32, -3.2), 'Output'),
    ]),
    ('Instrument 11: two sines and noise swelling over a beat (the low boom).', [
        (ENV, [60, 66, 0, 60, 110], 'Envelope: amplitude, up in half a row, down in a row'),
        (MOD, [68, 2], 'ModStore to unit 0 gain'),
        (ENV, [0, 56, 0, 40, 128], 'Envelope: pitch'),
        (MOD, [72, 49], 'ModStore to unit 6 transpose'),
        (MOD, [70, 57], 'ModStore to unit 7 transpose'),
        (OP, [DROP], 'Drop'),
        (OSC, [76, 64, 0, 64, 64, 100, SINE], 'Oscillator Sine: E'),
        (OSC, [83, 64, 0, 64, 64, 40, SINE], 'Oscillator Sine, a fifth up: B'),
        (OSC, [64, 64, 0, 64, 64, 12, NOISE], 'Oscillator Noise'),
        (FLT, [40, 128, LOW], 'Filter Low'),
        (OP, [ADD], 'Add'),
        (OP, [ADD], 'Add'),
        (OP, [MUL], 'Multiply'),
        (FLT, [8, 128, HIGH], 'Filter High'),
        (FLT, [6, 128, HIGH], 'Filter High'),
        (FLT, [100, 128, LOW | HIGH | BAND], 'Filter Low + High + Band'),
        (DELAY, [20, 128, 40, 64, 0, 0, 25, 1], 'Delay, 3 ticks: faint, echoes meet the kick'),
        (SPLIT, [], 'Split'),
        (OUT, [240, 10], 'Output'),
    ]),
    ('Instrument 12: ring-modulated sines through two swept band passes (the closing voice).', [
        (ENV, [70, 80, 80, 84, 48], 'Envelope'),
        (OSC, [64, 64, 77, 64, 120, 64, SINE | LFO],
         'Oscillator Sine Lfo: a cycle per beat, nearly square, low while the kick sounds'),
        (MOD, [88, 100], 'ModStore to unit 12 cutoff'),
        (MOD, [88, 116], 'ModStore to unit 14 cutoff: both band passes close on the kick'),
        (OP, [DROP], 'Drop'),
        (OSC, [64, 64, 0, 128, 64, 128, RAMP], 'Oscillator Ramp'),
        (MOD, [72, 60], 'ModStore to unit 7 phase'),
        (OSC, [64, 64, 0, 64, 64, 128, SINE], 'Oscillator Sine'),
        (OSC, [76, 65, 0, 64, 64, 128, SINE], 'Oscillator Sine, an octave up'),
        (OP, [MUL], 'Multiply'),
        (OP, [MUL], 'Multiply'),
        (OP, [DUP], 'Duplicate'),
        (FLT, [44, 40, BAND], 'Filter Band'),
        (OP, [SWAP], 'Swap'),
        (FLT, [30, 40, BAND], 'Filter Band'),
        (OP, [ADD], 'Add'),
        (FLT, [16, 128, HIGH], 'Filter High'),
        (OP, [MUL], 'Multiply'),
        (SPLIT, [], 'Split'),
        (DELAY, [12, 100, 72, 48, 0, 0, 17, 1], 'Delay, 2 ticks: faint, echoes would land on the kick'),
        (OP, [SWAP], 'Swap'),
        (DELAY, [12, 100, 80, 48, 0, 0, 17, 1], 'Delay, 2 ticks: faint'),
        (OP, [SWAP], 'Swap'),
        (OUT, level(90, 30, 8.8), 'Output'),
    ]),
    ('The global instrument: the sends through two eight-line reverberation banks, plus the mains.', [
        (SUM, [8], 'VoiceSum: sends'),
        (DELAY, [40, 128, 125, 64, 0, 0, 0, 8], 'Delay, left bank'),
        (OP, [SWAP], 'Swap'),
        (DELAY, [40, 128, 125, 64, 0, 0, 8, 8], 'Delay, right bank'),
        (OP, [SWAP], 'Swap'),
        (SUM, [0], 'VoiceSum: mains'),
        (OP, [ADD_PAIRS], 'AddPairs'),
        (OUT, [64, 0], 'Output'),
    ]),
]

DELAY_LENGTHS = [
    (1116, 1188, 1276, 1356, 1422, 1492, 1556, 1618, '0 to 7'),
    (1140, 1212, 1300, 1380, 1446, 1516, 1580, 1642, '8 to 15'),
    (7632, '16: 1.5 ticks'), (10176, '17: 2 ticks'), (20353, '18: 4 ticks + 1'),
    (6784, '19: 4/3 tick'), (144, '20'), (160, '21'), (224, '22'), (3816, '23: 0.75 tick'),
    (2544, '24: 0.5 tick'), (15265, '25: 3 ticks + 1'),
]

# ---------------------------------------------------------------------------------------------
# Numbering, facts and output.

# The per-track facts the song keeps: first note-on row, number of note-ons, lowest and highest.
TRACK_FACTS = [
    (0, 261, 38, 78), (32, 120, 38, 83), (12, 78, 40, 95), (224, 73, 52, 83), (384, 33, 47, 71),
    (544, 142, 38, 83), (816, 133, 52, 86), (1152, 12, 55, 72), (64, 339, 40, 40),
    (72, 401, 43, 53), (200, 115, 40, 52), (148, 55, 28, 28), (1424, 22, 64, 95),
]


def number_patterns():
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


def check(table, orders):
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
            problems.append(f'track {k}: first/count/low/high {got}, wanted {(first, count, low, high)}')
        if ons:
            last_on = max(last_on, ons[-1][0])
    if last_on != 2192:
        problems.append(f'the last note-on falls in row {last_on}, not 2192')
    thirds, seconds, off_row0 = harmony_figures(table, orders)
    if thirds < 0.5:
        problems.append(f'the chord\'s third sounds on only {100 * thirds:.0f} % of the played rows')
    if seconds:
        problems.append(f'{seconds} rows of minor seconds in close register in bars 115-120')
    if off_row0 < 1 / 3:
        problems.append(f'only {100 * off_row0:.0f} % of the bass notes in the drops move off row 0')
    return problems


def cpp(table, orders):
    out = []
    w = out.append
    w('// The song: patterns, pattern orders, instrument programs and delay-line lengths.')
    w('//')
    w('// Written by tools/compose_song.py from its readable form of the song (sections, chords,')
    w('// parts and instruments); change the song there and run the script again. 130 beats per')
    w('// minute, E minor, one bar per pattern; the main phrase is Em C G D, two bars each.')
    w('// synth/song_check.h says whether the tables keep every rule the engine relies on.')
    w('#include "synth/song_data.h"')
    w('')
    w('#include <iterator>')
    w('')
    w('namespace synth {')
    w('')
    w('// Row values: 0 note-off, 1 hold, 2 to 127 note-on. One pattern per line, rows 0 to 15.')
    w('constexpr std::uint8_t patterns[] = {')
    for n in range(PATTERN_COUNT):
        w('    ' + ' '.join(f'{v:3d},' for v in table[n]) + f'  // {n}')
    w('};')
    w('static_assert(std::size(patterns) == kPatternBytes);')
    w('')
    w('// Pattern numbers, 141 slots (bars) per track; slot j plays rows 16j to 16j + 15.')
    w('constexpr std::uint8_t patternOrder[] = {')
    for k, order in enumerate(orders):
        w(f'    // track {k}')
        for start in range(0, SLOTS, 16):
            chunk = order[start:start + 16]
            w('    ' + ' '.join(f'{v:3d},' for v in chunk) +
              f'  // slots {start}-{start + len(chunk) - 1}')
    w('};')
    w('static_assert(std::size(patternOrder) == kPatternOrderBytes);')
    w('')
    w('// Unit codes: 1 Envelope, 2 Oscillator, 3 Filter, 4 HoldShaper, 5 Delay, 6 StackOp, 7 ModStore,')
    w('// 8 Split, 9 Output, 10 VoiceSum, 11 NoOp; 0 ends an instrument. One instrument per line.')
    w('constexpr std::uint8_t unitCodes[] = {')
    for i, (_, units) in enumerate(INSTRUMENTS):
        codes = ', '.join(str(u[0]) for u in units) + ', 0,'
        w(f'    {codes:<76}// ' + (str(i) if i < TRACKS else 'global'))
    w('};')
    w('static_assert(std::size(unitCodes) == kUnitCodeBytes);')
    w('')
    w('// Parameter bytes, one unit per line in program order; a byte b means b / 128.')
    w('//   Envelope:   attack, decay, sustain, release, gain')
    w('//   Oscillator: transpose, detune, phase, pulseWidth, drive, gain, flags')
    w('//               (flags: 1 Sine, 2 Ramp, 4 Pulse, 8 Noise, +16 Lfo)')
    w('//   Filter:     cutoff, damping, outputs (1 Low, 2 High, 4 Band, 8 LowMinusHigh)')
    w('//   HoldShaper: drive, resample')
    w('//   Delay:      inputGain, dry, feedback, damping, modRate, modDepth, firstLength, lineCount')
    w('//   StackOp:    operation (1 Drop, 2 Add, 3 Multiply, 4 Duplicate, 5 Swap, 6 AddKeep,')
    w('//               7 MultiplyKeep, 8 AddPairs)')
    w('//   ModStore:   amount, target (unit * 8 + word)')
    w('//   Output:     mainGain, sendGain')
    w('//   VoiceSum:   source (0 mains, 8 sends)')
    w('constexpr std::uint8_t unitParams[] = {')
    for i, (title, units) in enumerate(INSTRUMENTS):
        if i:
            w('')
        w(f'    // {title}')
        for _, params, comment in units:
            text = ''.join(f'{b}, ' for b in params).rstrip()
            w(f'    {text:<33}// {comment}' if params else f'    {"":<33}// {comment}')
    w('};')
    w('static_assert(std::size(unitParams) == kUnitParamBytes);')
    w('')
    w('// Line lengths in samples. 0 to 7 and 8 to 15 are the two reverberation banks (each right line')
    w('// 24 samples longer than its left partner); the rest are echoes, many of them in ticks.')
    w('constexpr std::uint16_t delayLengths[] = {')
    for entry in DELAY_LENGTHS:
        values, comment = entry[:-1], entry[-1]
        text = ' '.join(f'{v},' for v in values)
        w(f'    {text:<49}// {comment}')
    w('};')
    w('static_assert(std::size(delayLengths) == kDelayLengthCount);')
    w('')
    w('}  // namespace synth')
    return '\n'.join(out) + '\n'


PITCHED = [0, 1, 2, 3, 4, 5, 6, 7, 12]       # the tracks that play the harmony
DROPS = [(34, 50), (51, 66), (105, 128)]       # bars with the kick on every beat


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


def main():
    table, orders = number_patterns()
    summary(table, orders)
    problems = check(table, orders)
    for p in problems:
        print('PROBLEM:', p)
    if '--check' in sys.argv:
        return 1 if problems else 0
    if len(table) < PATTERN_COUNT:
        for n in range(PATTERN_COUNT):
            table.setdefault(n, SILENT)
    if len(table) > PATTERN_COUNT:
        print('too many patterns: not written')
        return 1
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'synth', 'song_data.cpp')
    with open(path, 'w') as f:
        f.write(cpp(table, orders))
    print('wrote', os.path.normpath(path))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
