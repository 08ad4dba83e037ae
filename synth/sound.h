// The sample buffer of the whole song and the start of the sound: a worker thread renders the
// song into soundBuffer while the audio device plays the same buffer from its first frame.
#pragma once

#include <cstdint>

#include "synth/synth.h"

// The whole song, left and right per frame, zero until rendered. Written only by the render
// thread, read only by the audio device.
extern float soundBuffer[synth::kSongFloats];

// Starts the render thread that writes soundBuffer, unless it runs already. The show calls it
// as loading begins, so that the song is rendered while the loading waits for other things;
// nothing is played yet.
void startSongRender();

// Starts the render thread unless startSongRender did, then, as soon as it has the first frames
// ready, playback of the whole soundBuffer from frame 0, once. Sound problems never stop the
// show: without a device it plays on a silent one. Call once.
void startSound();

// Orderly shutdown: closes the audio device, asks the render thread to stop at the next tick and
// waits for it. Does nothing if the sound was never started.
void stopSound();

// Frames of soundBuffer rendered so far.
std::uint32_t soundFramesWritten();
