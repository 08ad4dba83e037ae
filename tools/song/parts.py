"""The thirteen tracks in the order the engine numbers them."""
from .bass import bass_part
from .drums import boom_part, hat_part, kick_part, snare_part
from .voices import (arp_part, bell_part, closing_part, lead_part, motif_part, pad_part,
                     saws_part, second_pad_part)

PART_MAKERS = [motif_part, bass_part, saws_part, bell_part, pad_part, lead_part, arp_part,
               second_pad_part, kick_part, hat_part, snare_part, boom_part, closing_part]


def compose():
    """Each track's 141 patterns, track 0 first."""
    return [make() for make in PART_MAKERS]
