#!/usr/bin/env python3
"""Composes the show's song and writes synth/song_data.cpp.

The song is written in the package tools/song/ in a readable form: a chord per bar, each track's
part section by section as rows of notes ('52' starts note 52, '-' holds, '.' releases), and the
instrument programs with their parameter bytes. This script numbers the distinct patterns, builds
the thirteen pattern orders, checks the song's fixed facts (table sizes, the given patterns and
order slots, each track's first note, note count and range) and emits the C++ tables, one row
per line.

  tools/compose_song.py              write synth/song_data.cpp and print a summary
  tools/compose_song.py --check      only check and print the summary
  tools/compose_song.py --out PATH   write the tables to PATH instead (to compare with the
                                     checked-in file)

One bar is one pattern: 16 rows of a sixteenth note each at 130 beats per minute. The song is in
E minor (note 52 is E2, 82.4 Hz; note 69 is 220 Hz).
"""
import os
import sys

from song.emit import cpp
from song.facts import check, summary
from song.form import PATTERN_COUNT
from song.parts import compose
from song.patterns import SILENT, number_patterns


def main():
    table, orders = number_patterns(compose())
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
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'synth',
                        'song_data.cpp')
    if '--out' in sys.argv:
        at = sys.argv.index('--out') + 1
        if at == len(sys.argv):
            print('--out needs a path')
            return 2
        path = sys.argv[at]
    with open(path, 'w') as f:
        f.write(cpp(table, orders))
    print('wrote', os.path.normpath(path))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
