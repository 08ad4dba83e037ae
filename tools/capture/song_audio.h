// The song for captures: any stretch of it rendered by the show's own synthesizer, cut to whole
// video frames, and written as raw samples (for ffmpeg) or as a WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sample frame (one left and right pair) where video frame k begins at fps frames per
// second: k / fps seconds, rounded to the nearest sample.
std::int64_t songSampleAtFrame(std::int64_t frame, int fps);

// The song's sample frames first to end - 1 as interleaved left, right floats, cut at the song's
// end: a range past it holds no samples, so a long range costs no memory for its silence.
// progress, when given, is called with the sample frames rendered so far and stops the render
// early by returning false (the rest stays silent).
std::vector<float> renderSongSamples(std::int64_t first, std::int64_t end,
                                     bool (*progress)(std::int64_t done,
                                                      std::int64_t total) = nullptr);

// A WAV file of interleaved stereo 32-bit float samples at 44,100 frames per second
// (format tag 3, IEEE float). "" or what went wrong.
std::string writeFloatWav(const std::string& path, const std::vector<float>& samples);
