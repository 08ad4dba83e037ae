#!/usr/bin/python3
"""The A-weighted figures of tools/song_figures.py on signals whose answer is known: the curve
against the standard's table, band and octave shares, side against mid, and the sounding span."""
import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
from song_figures import RATE, Weighted, a_weighting_squared, sounding_span  # noqa: E402

# IEC 61672-1 A-weighting in dB (the standard's table, to 0.1 dB), at the exact frequencies
# behind its nominal ones (31.5 Hz is 10 ** 1.5, 63 Hz 10 ** 1.8, 16 kHz 10 ** 4.2).
A_TABLE = {31.62: -39.4, 63.10: -26.2, 100: -19.1, 251.2: -8.6, 1000: 0.0, 3981: 1.0,
           7943: -1.1, 10000: -2.5, 15849: -6.6}


def tone(freq, seconds=4.0, amplitude=1.0):
    t = np.arange(int(seconds * RATE)) / RATE
    return amplitude * np.sin(2 * np.pi * freq * t)


class AWeighting(unittest.TestCase):
    def test_curve_follows_the_standard_table(self):
        for freq, db in A_TABLE.items():
            got = 10 * np.log10(a_weighting_squared(np.array([freq]))[0])
            self.assertAlmostEqual(got, db, delta=0.1, msg=f'{freq} Hz')

    def test_bands_octaves_and_width_of_a_mid_tone_and_a_side_tone(self):
        # 250 Hz in both channels alike (all mid), 4 kHz in opposite phase (all side), at equal
        # level: the weighting alone sets their balance.
        low, high = tone(251.2), tone(3981)
        weighted = Weighted(np.stack([low + high, low - high], axis=1))
        a250, a4k = 10 ** (A_TABLE[251.2] / 10), 10 ** (A_TABLE[3981] / 10)
        self.assertAlmostEqual(weighted.side_to_mid(), A_TABLE[3981] - A_TABLE[251.2], delta=0.15)
        self.assertAlmostEqual(weighted.share(120, 2000), a250 / (a250 + a4k), delta=0.005)
        self.assertAlmostEqual(weighted.share(2000, 8000), a4k / (a250 + a4k), delta=0.005)
        self.assertLess(weighted.share(8000, 20000), 1e-6)
        self.assertAlmostEqual(weighted.octave_db(4000), 10 * np.log10(a4k / (a250 + a4k)),
                               delta=0.1)
        self.assertLess(weighted.octave_db(1000), -60)
        # Energy outside 20 Hz-20 kHz counts for nothing in the shares.
        rumble = tone(10, amplitude=4.0)[:, None]
        with_rumble = Weighted(np.stack([low + high, low - high], axis=1) + rumble)
        self.assertAlmostEqual(with_rumble.share(120, 2000), weighted.share(120, 2000),
                               delta=0.005)

    def test_sounding_span_runs_from_the_first_to_the_last_loud_block(self):
        x = np.full((5 * RATE, 2), 10 ** (-60 / 20))          # a floor under -50 dBFS
        x[RATE:2 * RATE] = 0.1                                # -20 dBFS from 1 s ...
        x[int(3.5 * RATE):4 * RATE] = 0.01                    # ... and -40 dBFS to 4 s
        self.assertEqual(sounding_span(x), (RATE, 4 * RATE))
        self.assertEqual(sounding_span(np.zeros((RATE, 2))), (0, 0))


if __name__ == '__main__':
    unittest.main()
