"""The drum tracks: the kick (8), the hi-hat (9), the snare (10) and the low boom (11). Each
*_part function returns its track, 141 patterns.
"""
from .form import CHORDS
from .patterns import P, PINNED, SILENT, each_bar, notes_at, put, track_of

# --- Track 8: the kick. Each note holds for one row only: its body is a 16 Hz sine that stays
# at full level for as long as the note holds and rings on in its release, pressure that takes
# the headroom and that ordinary speakers cannot play. Four on the beat in the drops (lead, arp,
# finale) with a push into the next phrase, half time in the builds, none in the breakdown.
# The intro's sixteen bars are given.

# The kick's body rings at full level for as long as a note holds and a row into its release,
# so the intro's grooves leave the snare's rows (4 and 12) to the snare.
KICK_HALF, KICK_GROOVE, KICK_FILL, KICK_BROKEN, KICK_ONE = (PINNED[135], PINNED[138],
                                                           PINNED[139], PINNED[136], PINNED[8])
KICK_BEAT = P('40 . . . 40 . . . 40 . . . 40 . . .')
KICK_BEAT_PUSH = P('40 . . . 40 . . . 40 . . . 40 . 40 .')   # a phrase end pushes into the next
KICK_BEAT_STOP = P('40 . . . 40 . . . . . . . . . . .')      # the last bar before a break
KICK_HALF_TIME = P('40 . . . . . . . 40 . . . . . . .')
KICK_BAR = P('40 . . . . . . . . . . . . . . .')
KICK_PUSH_BARS = set()   # phrase ends vary in the snare and the hat, not on the kick's offbeats


def kick_drop(bar, chord, i):
    return KICK_BEAT_PUSH if bar in KICK_PUSH_BARS else KICK_BEAT


def kick_part():
    t8 = track_of()
    put(t8, 0, [SILENT] * 4 + [KICK_HALF, KICK_ONE, KICK_ONE, KICK_ONE, KICK_HALF, KICK_ONE,
                               KICK_ONE, KICK_ONE, KICK_BROKEN, PINNED[137], KICK_GROOVE,
                               KICK_FILL])
    put(t8, 16, [KICK_HALF_TIME] * 8)                     # rise: half time
    put(t8, 24, [KICK_BAR] * 8 + [SILENT, SILENT])        # pluck: one per bar, then the snare roll
    put(t8, 34, each_bar(34, 50, kick_drop))              # drop: the lead
    put(t8, 51, each_bar(51, 66, kick_drop))              # the arp keeps the drop going
    put(t8, 80, [KICK_HALF_TIME] * 9)                     # the bridge builds again
    put(t8, 89, [KICK_HALF_TIME] * 15 + [SILENT])         # closing: half time, the snare rolls
    put(t8, 105, each_bar(105, 128, kick_drop))           # drop: the finale
    t8[128] = KICK_BEAT_STOP
    put(t8, 129, [KICK_HALF_TIME] * 8)                    # outro
    t8[137] = KICK_BAR
    return t8


# --- Track 9: the hi-hat: offbeat eighths, sixteenths at the ends of phrases, a broken figure
# in the second half of the bridge.

HAT_OFF = P('. . 48 . . . 48 . . . 48 . . . 48 .')
HAT_OPEN = P('. . 48 - . . 48 - . . 48 - . . 48 -')        # held: the envelope's sustain opens it
HAT_SIXTEENTHS = P('. . 48 . 46 50 48 - . . 48 . 46 50 53 -')   # around the half-time kicks
HAT_FILL = P('. . 48 50 . . 48 50 . . 48 50 . . 46 53')   # a drop's phrase end, between its kicks
HAT_ENTRY = P('. . . . . . . . 48 . . . 48 . . .')
HAT_LATE = P('. . . . . . 48 . 48 . 48 . . . 48 .')     # after a long-held kick
HAT_AROUND = P('. . . 48 . 46 . . . 48 . . . 48 . .')   # around the intro's broken kicks


def hats(steady, fill=HAT_SIXTEENTHS):
    def make(bar, chord, i):
        return fill if i % 8 == 7 else steady
    return make


def hat_part():
    t9 = track_of()
    put(t9, 4, [HAT_ENTRY] * 4 + [HAT_AROUND] + [HAT_LATE] * 3 + [SILENT] + [HAT_AROUND] * 3)
    put(t9, 16, each_bar(16, 23, hats(HAT_OFF)))
    put(t9, 30, each_bar(30, 33, hats(HAT_OFF)))    # the pluck section opens without them
    t9[31] = HAT_SIXTEENTHS
    put(t9, 34, each_bar(34, 50, hats(HAT_OFF, HAT_FILL)))
    put(t9, 51, each_bar(51, 66, hats(HAT_OFF, HAT_FILL)))
    t9[104] = HAT_ENTRY
    t9[66] = HAT_FILL
    put(t9, 80, [PINNED[147]] * 9)
    put(t9, 105, each_bar(105, 128, hats(HAT_OFF, HAT_FILL)))
    put(t9, 121, [HAT_OPEN] * 7)                     # the finale's last phrase opens the hats
    for bar in (40, 48, 57, 65, 111, 119):           # two-bar fills close the drops' phrases
        t9[bar] = HAT_FILL
    return t9


# --- Track 10: the snare: the backbeat (two and four) in the grooves whose kick plays half time
# or once a bar, fills at their phrase ends and a roll into each drop. Where the kick sounds on
# every beat its crest leaves no room for a snare on the beat: there the snare answers between
# the kicks, on the offbeat eighths of a phrase's last bars.

SNARE_BACK = P('. . . . 47 . . . . . . . 47 . . .')
SNARE_BACK_LOW = P('. . . . 47 . . . . . . . 45 . . .')   # every other bar answers lower
SNARE_FILL = P('. . . . 47 . . . . . 50 . 47 43 40 .')   # let go before the next kick
# Into a drop; it ends two rows before the drop's first kick, which needs the headroom.
SNARE_ROLL = P('47 . . 47 47 . . . 47 . 47 47 50 52 . .')
SNARE_BETWEEN = P('. . . . . . 47 . . . . . . . 45 .')      # between a drop's kicks
SNARE_BETWEEN_RUN = P('. . 47 . . . 47 . . . 50 . . . 52 .')


def backbeat(fills=()):
    """Two and four, every other bar answering lower, a fill in the bars of `fills`."""
    def make(bar, chord, i):
        if bar in fills:
            return SNARE_FILL
        return SNARE_BACK_LOW if i % 2 else SNARE_BACK
    return make


def between(runs, answers=()):
    def make(bar, chord, i):
        if bar in runs:
            return SNARE_BETWEEN_RUN
        return SNARE_BETWEEN if bar in answers else SILENT
    return make


def snare_part():
    t10 = track_of()
    # The intro's given kicks sound in rows 0, 6 and 14 of bar 12: the snare keeps between them.
    put(t10, 12, [P('. . . . . . . . 47 . 45 43 40 . . .'), SILENT, SNARE_BACK, SNARE_FILL])
    put(t10, 16, each_bar(16, 23, backbeat({23})))
    put(t10, 24, each_bar(24, 31, backbeat()))          # the roll fills its phrase end
    t10[33] = SNARE_ROLL
    put(t10, 34, each_bar(34, 50, between({41, 49})))
    put(t10, 80, each_bar(80, 88, backbeat({87})))
    put(t10, 97, each_bar(97, 103, backbeat()))
    t10[104] = SNARE_ROLL
    put(t10, 105, each_bar(105, 128, between({112, 120}, {128})))
    return t10


# --- Track 11: the low boom, tuned to E and B (the key's root and fifth): it sounds only in
# bars of Em and of G, whose chords hold both notes or the third. A soft swell of a beat, it fills
# the beats without a kick, where the bass ducks all the same: the low end keeps going there.

INTRO_BOOMS = {                    # bar: rows, between the intro's given kicks
    9: (4, 12), 12: (10,), 14: (4, 12), 15: (4, 12),
}
BOOM_RUNS = ((16, 23, (4, 12)), (24, 31, (4, 8, 12)), (80, 88, (4, 12)), (89, 103, (4, 12)),
             (129, 136, (4, 12)))   # (first bar, last bar, rows) in the bars of Em and G


def booms(rows):
    return notes_at({row: 28 for row in rows}, length=2)


def boom_part():
    t11 = track_of()
    hits = dict(INTRO_BOOMS)
    for first, last, rows in BOOM_RUNS:
        for bar in range(first, last + 1):
            if CHORDS[bar] in ('Em', 'G'):
                hits[bar] = rows
    for bar, rows in hits.items():
        t11[bar] = booms(rows)
    return t11
