// Some system libraries print their own diagnostics on standard error, in their own words and
// without our program's name (the ALSA library lists eight lines of configuration lookups when a
// machine has no sound card). Our own one-line messages say what matters to the viewer; this
// keeps the libraries quiet. Forms: library_noise_posix.cpp, library_noise_win.cpp.
#pragma once

namespace platform {

// Call before the audio device is first opened.
void quietAudioLibraries();

}  // namespace platform
