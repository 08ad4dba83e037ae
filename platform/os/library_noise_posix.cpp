// The ALSA library reports every failed step of opening a device through an error handler that
// prints by default; SDL loads the same shared library, so one handler of ours quiets both.
#include <alsa/asoundlib.h>

#include "platform/os/library_noise.h"

namespace platform {
namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietAudioLibraries() { snd_lib_error_set_handler(ignoreAlsaError); }

}  // namespace platform
