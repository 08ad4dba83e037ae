"""The pitched tracks above the bass: the motif (0), the saws (2), the bell (3), the warm pad (4),
the lead (5), the arpeggio (6), the second pad (7) and the closing voice (12). Each *_part
function returns its track, 141 patterns; the per-bar makers take (bar, chord, index in the run).
"""
from .form import CHORDS, SECTION_START, root, third, tones
from .patterns import (HOLD, HOLD_RELEASE, P, PINNED, SILENT, each_bar, held, held_release,
                       notes_at, put, track_of)

# --- Track 0: the sine motif, two octaves up. Long notes open the show; later arpeggios that
# its own echoes thicken, and long notes again at the end.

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


def motif_part():
    t0 = track_of()
    put(t0, 0, [PINNED[1], HOLD_RELEASE, PINNED[3], HOLD, PINNED[5], HOLD, PINNED[6], HOLD,
                PINNED[5], PINNED[7], PINNED[6], HOLD, PINNED[8], SILENT, SILENT, SILENT])
    put(t0, 16, each_bar(16, 33, motif_arp))
    put(t0, 72, each_bar(72, 88, motif_eighths))
    put(t0, 89, each_bar(89, 104, motif_slow))
    t0[104] = notes_at({0: 62, 6: 66}, length=4)
    put(t0, 129, [held(64), HOLD_RELEASE, held(67), HOLD_RELEASE, held(71), HOLD, held(69),
                  P('- - - - - - - - 38 - - - - - . .'), PINNED[8]])
    return t0


# --- Track 2: crushed saws. High plinks in the intro, a riff in the rise and late in the finale.

def riff(bar, chord, i):
    r = root(chord, 40)
    if i % 2:
        return notes_at({2: r + 12, 6: r, 10: r + 12, 14: r + 7}, length=2)
    return notes_at({2: r + 12, 10: r + 12}, length=2)


def saws_part():
    t2 = track_of()
    put(t2, 0, [P('. . . . . . . . . . . . 88 - . .'), SILENT,
                P('. . . . . . . . . . . . 84 - . .'), SILENT,
                P('. . . . . . . . . . . . 86 - . .'), SILENT,
                P('. . . . . . . . . . . . 90 - . .'), P('. . . . . . . . . . 93 - . . 95 .')])
    put(t2, 14, each_bar(14, 23, riff))
    put(t2, 115, each_bar(115, 128, riff))
    return t2


# --- Track 3: the bell, answering phrases in the rise and the pluck sections and the finale.

def bell(bar, chord, i):
    t = tones(chord, 64 if bar < SECTION_START['finale'] else 71)
    if i == 0:
        return notes_at({0: 52, 4: t[2], 8: t[1], 12: t[0]}, length=3)
    if i % 4 == 3:
        return SILENT
    if i % 2 == 0:       # from the sixteenth after the second beat, clear of the kick
        return notes_at({5: t[2], 7: t[1], 10: t[0]}, length=3)
    return notes_at({5: t[3], 10: t[2]}, length=3)


def bell_part():
    t3 = track_of()
    put(t3, 14, each_bar(14, 18, bell))
    put(t3, 67, each_bar(67, 79, bell))  # the breakdown: the bell carries the tune over the pads
    t3[67] = bell(67, CHORDS[67], 2)
    t3[78] = notes_at({4: 71, 10: 67}, length=5)
    put(t3, 105, each_bar(105, 120, bell))
    t3[117] = SILENT
    t3[105] = bell(105, CHORDS[105], 2)
    t3[120] = P('. . . . . 81 - 78 - - 74 - - . . .')
    t3[118] = notes_at({5: 83, 10: 74}, length=3)   # B and D under the lead's F#
    return t3


# --- Track 4: the warm pad, one long chord tone at a time.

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


def pad_part():
    t4 = track_of()
    put(t4, 24, [held(55), HOLD, held(52), held(55), held(59), held(47), held(54), held(50),
                 held(52), held(54)])
    put(t4, 67, each_bar(67, 71, pad_two_bars))      # the breakdown opens on the pad alone
    put(t4, 34, each_bar(34, 50, pad_two_bars))
    put(t4, 105, pad_line([(67, 2), (64, 2), (71, 2), (66, 2)] * 3))
    return t4


# --- Track 5: the lead. It sounds between the kicks: each beat's note starts a sixteenth after
# the kick and is let go on the next one, so the lead pulses with the beat and leaves the kick's
# crest its headroom (its echoes, two and four rows on, start off the beat as well). Only the
# drops' very first note starts on the downbeat. A held tone is struck again on every beat.

LEAD_A = [P('64 - - - . 67 - - . 71 - - . 67 - -'), P('. 64 - - . 64 - - . 62 - - . 64 - -'),
          P('. 67 - - . 72 - - . 71 - - . 67 - -'), P('. 64 - - . 64 - - . 64 - - . . . .'),
          P('. 71 - - . 74 - - . 79 - - . 74 - -'), P('. 71 - - . 71 - - . 69 - - . 71 - -'),
          P('. 69 - - . 66 - - . 69 - - . 71 - -'), P('. 69 - - . 69 - - . 66 - - . . . .')]
LEAD_B = [P('. 76 - - . 74 - - . 71 - - . 76 - -'), P('. 79 - - . 79 - - . 76 - - . 74 - -'),
          P('. 76 - - . 72 - - . 67 - - . 76 - -'), P('. 79 - - . 79 - - . 83 - - . 83 - -'),
          P('. 81 - - . 79 - - . 74 - - . 81 - -'), P('. 83 - - . 83 - - . 79 - - . 78 - -'),
          P('. 78 - - . 74 - - . 69 - - . 78 - -'), P('. 81 - - . 81 - - . 78 - - . . . .')]


def lead_part():
    t5 = track_of()
    put(t5, 34, LEAD_A + LEAD_B + [P('. 66 - - . 66 - - . 62 - - . 38 - -')])
    # The finale's last phrase opens a sixteenth late too, clear of the kick.
    put(t5, 105, LEAD_A + LEAD_B + [P('. 64 - - . 67 - - . 71 - - . 67 - -')] + LEAD_A[1:3] +
        [P('. 64 - - . 64 - - . 67 - - . 76 - -')])
    return t5


# --- Track 6: the phase-modulated arpeggio.

# In the drop the arpeggio keeps off the kick: three-three-two from the sixteenth after the beat,
# each note let go by the next kick at the latest.
ARP_ROWS = ((1, 2), (3, 1), (6, 2), (9, 2), (11, 1), (14, 2))     # (row, rows held)


def fm_arp(bar, chord, i):
    t = tones(chord, 64 if i % 8 < 4 else 71)
    order = (3, 2, 1, 0, 1, 2) if i % 8 >= 6 else (0, 1, 2, 3, 2, 1)
    notes, spans = [t[k] for k in order], ARP_ROWS
    if i % 8 < 2:    # a phrase opens on the downbeat with the low E, which the arpeggio answers
        notes[0], spans = 52, ((0, 3),) + ARP_ROWS[1:]
    rows = [0] * 16
    for (row, held), note in zip(spans, notes):
        rows[row:row + held] = [note] + [1] * (held - 1)
    return tuple(rows)


def fm_sparse(bar, chord, i):
    t = tones(chord, 64 if i < 8 else 60)
    if i % 4:      # a sixteenth after the beat, clear of the kick once it comes back
        return notes_at({1: t[2], 6: t[3]}, length=4)
    return notes_at({1: t[2], 6: t[3], 10: t[4]}, length=3)


def arp_part():
    t6 = track_of()
    put(t6, 51, each_bar(51, 66, fm_arp))
    put(t6, 72, each_bar(72, 88, fm_sparse))
    t6[88] = P('. 86 - - - - - - - - - - - . . .')
    return t6


# --- Track 7: the second pad, long notes in the bridge.

def second_pad_part():
    t7 = track_of()
    put(t7, 72, [PINNED[3], HOLD, held(62), HOLD, PINNED[3], PINNED[7], HOLD, HOLD_RELEASE,
                 held(60), HOLD, held(59), HOLD, held(57), HOLD, held(67), HOLD_RELEASE])
    put(t7, 121, [held(64), HOLD, held(72), HOLD_RELEASE, held(67), HOLD, held(66),
                  HOLD_RELEASE])
    return t7


# --- Track 12: the closing voice, from 164 seconds.

def closing_part():
    t12 = track_of()
    put(t12, 89, [PINNED[38], HOLD, held(74), HOLD, held(79), HOLD, held(78), HOLD_RELEASE,
                  held(76), HOLD, held(74), HOLD, held(71), held(72), held(69), HOLD_RELEASE])
    put(t12, 113, [held(79), HOLD, held(76), HOLD, held(83), HOLD, held(78), held_release(81)])
    put(t12, 121, [held(83), HOLD, held(88), HOLD, held(86), HOLD, held(83), HOLD_RELEASE,
                   held(95), HOLD, held(91), HOLD_RELEASE, held(88), HOLD, HOLD, HOLD_RELEASE])
    t12[137] = held(64)          # the last note, let go as the song falls silent
    return t12
