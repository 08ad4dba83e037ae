// The sample buffer of the whole song and the start of the sound: a worker thread renders the
// song into soundBuffer while the audio device plays the same buffer from its first frame.
#pragma once

#include <cstdint>

#include "platform/os/idle_work.h"
#include "synth/synth.h"

// The whole song, left and right per frame, zero until rendered. Written only by the render
// thread, read only by the audio device.
extern float soundBuffer[synth::kSongFloats];

// Starts the render that writes soundBuffer, unless one runs already: on a thread of its own,
// or, where the platform has no threads, in slices (startSongRenderInSlices). The show calls it
// as loading begins, so that the song is rendered while the loading waits for other things;
// nothing is played yet. The song is rendered once from frame 0 whichever start comes first.
void startSongRender();

// The render in slices of idle work, handed to addWork (platform::addIdleWork in a page; tests
// run the slices themselves), unless a render runs already in either form: that one goes on.
// False when addWork takes no work (nothing renders then).
bool startSongRenderInSlices(bool (*addWork)(platform::IdleWork));

// Starts the render unless startSongRender did, then, as soon as it has the first frames
// ready, playback of the whole soundBuffer from frame 0, once. Sound problems never stop the
// show: without a device it plays on a silent one. Call once.
void startSound();

// Orderly shutdown: closes the audio device, asks the render thread to stop at the next tick and
// waits for it, or ends the render in slices. Does nothing if the sound was never started. A
// start after it renders the song anew.
void stopSound();

// Frames of soundBuffer rendered so far.
std::uint32_t soundFramesWritten();
