"""The show's song in readable form, and what turns it into synth/song_data.cpp.

  form.py          table sizes, sections and a chord per bar, chord tones
  patterns.py      the pattern text form, the given patterns, building and numbering tracks
  voices.py        the pitched tracks above the bass
  bass.py          the bass
  drums.py         the kick, hi-hat, snare and low boom
  parts.py         the thirteen tracks in the engine's order
  instruments.py   the instrument programs and the delay-line lengths
  facts.py         the fixed facts the tables must keep and the reported figures
  emit.py          the C++ source

tools/compose_song.py runs them.
"""
