"""The mix's spectral, stereo and rhythmic figures for tools/song_report: how the energy spreads
over bands and octaves, the spectral slope, the width of the mix per band, the melody's band
against the low end, the same weighed the way the ear weighs sound (A-weighting), loudness
contrast over 15-second windows and onsets per second.

Energies are those of the mono sum (left + right) unless said; side and mid are (L - R) / 2 and
(L + R) / 2. All functions take frames by channels at 44,100 Hz.
"""
import numpy as np
from scipy import signal

RATE = 44100
# The song's tracks as the reports name them.
TRACKS = 13
KICK = 8
TRACK_NAMES = ['motif', 'bass', 'saws', 'bell', 'pad', 'lead', 'arp', 'pad 2', 'kick', 'hat',
               'snare', 'boom', 'closing']
OCTAVE_EDGES = [0, 20, 40, 80, 160, 320, 640, 1280, 2560, 5120, 10240, 22050]


class Spectrum:
    """Energy spectra of the mono sum, the mid and the side of a stretch of frames."""

    def __init__(self, x):
        x = x.astype(np.float64)
        self.freqs = np.fft.rfftfreq(len(x), 1 / RATE)
        mid = np.fft.rfft((x[:, 0] + x[:, 1]) / 2)
        side = np.fft.rfft((x[:, 0] - x[:, 1]) / 2)
        self.mid = np.abs(mid) ** 2
        self.side = np.abs(side) ** 2
        self.mono = 4 * self.mid                 # (L + R) is twice the mid
        self.total = self.mono.sum()

    def _select(self, low, high):
        return (self.freqs >= low) & (self.freqs < high)

    def energy(self, low, high):
        return self.mono[self._select(low, high)].sum()

    def share(self, low, high):
        return self.energy(low, high) / self.total

    def side_to_mid(self, low=0, high=RATE):
        """Side against mid energy in dB within [low, high) Hz: 0 dB is as wide as two unrelated
        channels, very negative is mono."""
        k = self._select(low, high)
        return 10 * np.log10(max(self.side[k].sum(), 1e-30) / max(self.mid[k].sum(), 1e-30))

    def slope(self, low=100, high=10000):
        """dB per octave of a straight line fitted to the energies of third-octave bands centred
        from `low` to `high`: 0 is equal energy per octave (pink), negative falls towards the
        top."""
        count = int(round(3 * np.log2(high / low))) + 1
        centres = low * 2 ** (np.arange(count) / 3)
        energies = [self.energy(c * 2 ** (-1 / 6), c * 2 ** (1 / 6)) for c in centres]
        return np.polyfit(np.log2(centres), 10 * np.log10(np.maximum(energies, 1e-30)), 1)[0]

    def band_ratio(self, top, bottom):
        """Energy of band `top` (low, high) against band `bottom`, in dB."""
        return 10 * np.log10(max(self.energy(*top), 1e-30) / max(self.energy(*bottom), 1e-30))


def a_weighting_squared(freqs):
    """The A-weighting curve (IEC 61672) squared, as a power gain per frequency, 1 at 1 kHz."""
    def curve(f):
        f2 = np.asarray(f, dtype=np.float64) ** 2
        return (12194.0 ** 2 * f2 ** 2 /
                ((f2 + 20.6 ** 2) * np.sqrt((f2 + 107.7 ** 2) * (f2 + 737.9 ** 2)) *
                 (f2 + 12194.0 ** 2)))
    return (curve(freqs) / curve(1000.0)) ** 2


def sounding_span(x, block_seconds=0.05, floor_db=-50.0):
    """(first, end) frames of the stretch from the first to the last 50 ms block whose level
    (RMS of both channels) reaches -50 dBFS; (0, 0) when none does."""
    block = int(round(block_seconds * RATE))
    n = len(x) // block
    power = np.mean(x[:n * block].astype(np.float64) ** 2, axis=1).reshape(n, block).mean(axis=1)
    loud = np.flatnonzero(10 * np.log10(np.maximum(power, 1e-30)) >= floor_db)
    if len(loud) == 0:
        return 0, 0
    return int(loud[0] * block), int(min(len(x), (loud[-1] + 1) * block))


class Weighted:
    """A-weighted power spectra of a stretch of frames: Welch's estimate (32768-point Hann
    windows, half overlapping) of the left and of the right channel, summed, and of the mid
    (L + R) / 2 and the side (L - R) / 2, each times the A-curve squared. Energies are sums over
    frequency; figures are taken within 20 Hz-20 kHz. With `stereo` False only the summed
    channels are estimated (a stem's share needs no more)."""

    LOW, HIGH = 20, 20000

    def __init__(self, x, stereo=True):
        x = x.astype(np.float64)
        size = min(32768, len(x))

        def psd(v):
            return signal.welch(v, RATE, window='hann', nperseg=size)

        self.freqs, left = psd(x[:, 0])
        _, right = psd(x[:, 1])
        weight = a_weighting_squared(self.freqs)
        self.both = (left + right) * weight
        self.mid = self.side = None
        if stereo:
            self.mid = psd((x[:, 0] + x[:, 1]) / 2)[1] * weight
            self.side = psd((x[:, 0] - x[:, 1]) / 2)[1] * weight

    def _select(self, low, high):
        return (self.freqs >= max(low, self.LOW)) & (self.freqs < min(high, self.HIGH))

    def energy(self, low=0, high=RATE):
        return self.both[self._select(low, high)].sum()

    def share(self, low, high):
        return self.energy(low, high) / max(self.energy(), 1e-30)

    def octave_db(self, centre):
        """The octave around `centre` (centre / sqrt 2 to centre * sqrt 2) against the whole, in
        dB."""
        band = self.energy(centre / np.sqrt(2), centre * np.sqrt(2))
        return 10 * np.log10(max(band, 1e-30) / max(self.energy(), 1e-30))

    def side_to_mid(self, low=0, high=RATE):
        k = self._select(low, high)
        return 10 * np.log10(max(self.side[k].sum(), 1e-30) / max(self.mid[k].sum(), 1e-30))


def window_loudness(power, seconds=15, hop_seconds=1):
    """Ungated loudness (LUFS) of every `seconds`-long window of a K-weighted power signal,
    stepped by `hop_seconds`, with each window's start time."""
    width, hop = seconds * RATE, hop_seconds * RATE
    sums = np.concatenate(([0.0], np.cumsum(power)))
    starts = np.arange(0, len(power) - width + 1, hop)
    mean = (sums[starts + width] - sums[starts]) / width
    return starts / RATE, -0.691 + 10 * np.log10(np.maximum(mean, 1e-30))


def _mel_filters(rate, n_fft, count=128):
    def to_mel(f):
        return 2595 * np.log10(1 + f / 700)

    edges = 700 * (10 ** (np.linspace(0, to_mel(rate / 2), count + 2) / 2595) - 1)
    bins = np.linspace(0, rate / 2, n_fft // 2 + 1)
    filters = np.zeros((count, len(bins)))
    for i in range(count):
        low, centre, high = edges[i:i + 3]
        rising = (bins - low) / (centre - low)
        falling = (high - bins) / (high - centre)
        filters[i] = np.maximum(0, np.minimum(rising, falling)) * 2 / (high - low)
    return filters


def onsets_per_second(x):
    """Onsets a listener would tap, per second: spectral flux of a 128-band mel spectrum in dB
    (mono at 22,050 Hz, 2048-point frames every 512 samples, 80 dB range), normalised to 0..1
    and peak-picked (a peak is the largest of its last 30 ms, stands 0.07 over the mean of the
    100 ms around it, and comes more than 30 ms after the previous one)."""
    mono = signal.resample_poly(x.astype(np.float64).mean(axis=1), 1, 2)
    rate, n_fft, hop = RATE // 2, 2048, 512
    _, _, z = signal.stft(mono, rate, window='hann', nperseg=n_fft, noverlap=n_fft - hop,
                          boundary=None, padded=False)
    mel = _mel_filters(rate, n_fft) @ (np.abs(z * n_fft / 2) ** 2)
    db = 10 * np.log10(np.maximum(mel, 1e-10))
    db = np.maximum(db, db.max() - 80)
    flux = np.maximum(0, np.diff(db, axis=1)).mean(axis=0)
    env = flux - flux.min()
    env /= max(env.max(), 1e-30)
    pre_max = wait = int(0.03 * rate // hop)
    average = int(0.1 * rate // hop)
    count, last = 0, -wait - 1
    for n in range(len(env)):
        if env[n] != env[max(0, n - pre_max):n + 1].max():
            continue
        if env[n] < env[max(0, n - average):n + average + 1].mean() + 0.07:
            continue
        if n - last <= wait:
            continue
        count += 1
        last = n
    return count / (len(mono) / rate)


def crest_samples(kick, threshold=0.6):
    """Where the kick is near its crest: the flat indices (both channels) at which the kick
    stem's magnitude passes `threshold`, and the kick's sign there."""
    k = kick.astype(np.float64).ravel()
    near = np.flatnonzero(np.abs(k) > threshold)
    return near, np.sign(k[near])


def crest_headroom(along):
    """What the other tracks leave of the headroom where the kick is near its crest. `along`
    holds, per track, its stem's values at crest_samples' indices times the kick's sign. Returns
    the 99.9th percentile of their sum and each track's mean at the 0.1 % worst of those
    samples, as (value, {track: mean}). The kick alone reaches 0.75 of full scale, so a sum
    above about 0.25 clips the mix."""
    total = sum(along.values())
    worst = total >= np.percentile(total, 99.9)
    return np.percentile(total, 99.9), {n: float(v[worst].mean()) for n, v in along.items()}
