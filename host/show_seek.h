// Going to a moment of the running show, pictures and music together, as a player asks.
#pragma once

#include <cstdint>

// Moves the song and the pictures to `milliseconds` of show time: the sound output plays on from
// there, the frame clock follows it without counting the jump as a frame's time, and every scene
// is where playing the show from its start would have left it. False when the sound output
// cannot move (nothing changes then). Space's pause stays as it was.
bool seekShow(std::uint32_t milliseconds);
