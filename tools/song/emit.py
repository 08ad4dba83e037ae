"""Writes the song's tables as the C++ source synth/song_data.cpp, one row per line with the
readable form's comments beside the bytes."""
from .form import PATTERN_COUNT, SLOTS, TRACKS
from .instruments import DELAY_LENGTHS, INSTRUMENTS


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
    w('// Unit codes: 1 Envelope, 2 Oscillator, 3 Filter, 4 HoldShaper, 5 Delay, 6 StackOp, '
      '7 ModStore,')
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
    w('//   Delay:      inputGain, dry, feedback, damping, modRate, modDepth, firstLength, '
      'lineCount')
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
    w('// Line lengths in samples. 0 to 7 and 8 to 15 are the two reverberation banks '
      '(each right line')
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
