// Sound output in a page, through Web Audio. The song is handed over in buffers of half a second,
// each scheduled on the audio context's clock right after the one before, a few seconds ahead of
// what plays; the scheduling runs while the program waits for the browser
// (platform/os/idle_work.h). Only written frames are handed over: when the writer is behind, the
// next buffer starts once its frames are there, so the song is delayed, never cut, and the heard
// position waits with it, as on the desktop.
//
// Browsers let a page make sound only after the viewer's click or key; the context is made at the
// first one (audio_web.js), which on the show's page is the setup screen's Run.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/os/idle_work.h"
#include "platform/os/program_name.h"
#include "platform/window/web_page.h"

extern "C" {
int web_audio_start();
double web_audio_now();
double web_audio_schedule_time();
int web_audio_running();
void web_audio_schedule(const float* frames, std::uint32_t count, double at);
void web_audio_stop();
}

namespace platform {
namespace {

constexpr std::uint32_t kChunkFrames = kAudioFrameRate / 2;
// How far ahead of what plays buffers are scheduled: well beyond the longest wait between two
// frames of a busy page on a software renderer (a world's first frames have taken seconds), so
// that the sound goes on through it. What it holds is small (3.5 MB for 10 s).
constexpr double kScheduleAheadSeconds = 10.0;
// A buffer is never scheduled closer to now than this: the time to hand it to the audio thread.
constexpr double kScheduleLeadSeconds = 0.1;

// One scheduled buffer: `count` frames from song frame `first`, heard from context time `start`.
struct Segment {
  double start = 0;
  std::uint64_t first = 0;
  std::uint32_t count = 0;
};

struct Playback {
  AudioBuffer buffer;
  bool playing = false;
  bool audible = false;
  std::uint64_t scheduled = 0;  // frames handed to the browser so far
  double nextStart = 0;         // context time at which the next buffer follows the last
  std::deque<Segment> segments;  // from the one playing now on
  std::uint64_t lastHeard = 0;
  // Times the browser had played all that was scheduled before the song's end: the sound stopped
  // for a while. For the page's tests.
  std::uint32_t underruns = 0;
  std::vector<float> chunk = std::vector<float>(std::size_t{kChunkFrames} * kAudioChannels);
};

Playback playback;

std::uint32_t framesReady() {
  return playback.buffer.framesReady != nullptr
             ? playback.buffer.framesReady->load(std::memory_order_acquire)
             : playback.buffer.frameCount;
}

// Schedules the written frames that are due within kScheduleAheadSeconds, in whole buffers (a
// shorter one only at the end of what is written when it is due soon).
bool scheduleAhead(double) {
  if (!playback.playing) return false;
  if (!playback.audible) return true;
  const double now = web_audio_schedule_time();
  // Counted once per stop: the next buffer then starts later than the last one ended.
  if (playback.scheduled > 0 && playback.scheduled < playback.buffer.frameCount &&
      playback.nextStart > 0 && playback.nextStart < now && web_audio_running() != 0) {
    ++playback.underruns;
    playback.nextStart = 0;
  }
  while (playback.scheduled < playback.buffer.frameCount) {
    const double start = std::max(playback.nextStart, now + kScheduleLeadSeconds);
    if (start > now + kScheduleAheadSeconds) break;
    const std::uint64_t written = std::min(framesReady(), playback.buffer.frameCount);
    const std::uint64_t available = written > playback.scheduled ? written - playback.scheduled : 0;
    const bool dueSoon = playback.nextStart < now + 2 * kScheduleLeadSeconds;
    const bool atEnd = written == playback.buffer.frameCount;
    // Nothing queued and nothing written to queue: the sound (and the pictures) wait.
    web::setSoundWaitsForSong(available == 0 && playback.nextStart < now + kScheduleLeadSeconds);
    if (available == 0 || (available < kChunkFrames && !dueSoon && !atEnd)) break;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkFrames, available));
    copyReadyFrames(playback.buffer, static_cast<std::uint32_t>(written), playback.scheduled,
                    playback.chunk.data(), count);
    web_audio_schedule(playback.chunk.data(), count, start);
    playback.segments.push_back({start, playback.scheduled, count});
    playback.scheduled += count;
    playback.nextStart = start + static_cast<double>(count) / kAudioFrameRate;
  }
  return true;
}

}  // namespace

// The buffer playing and how much of it is written, for the page's tests (the song's samples as
// the page rendered them).
extern "C" EMSCRIPTEN_KEEPALIVE const float* web_audio_buffer() { return playback.buffer.frames; }
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t web_audio_frames_ready() {
  return playback.playing ? framesReady() : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t web_audio_underruns() { return playback.underruns; }
// Where the listener is and where the song ends, for the page's time display and end page.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t web_audio_frames_heard() {
  return static_cast<std::uint32_t>(playback.lastHeard);
}
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t web_audio_frame_count() {
  return playback.playing ? playback.buffer.frameCount : 0;
}
// The song's frame rate, so that the page's script opens its sound at it and counts time by it.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t web_audio_frame_rate() { return kAudioFrameRate; }

Result startAudioPlayback(const AudioBuffer& buffer) {
  if (playback.playing) return kFail;  // one playback at a time
  playback.buffer = buffer;
  playback.scheduled = 0;
  playback.nextStart = 0;
  playback.segments.clear();
  playback.lastHeard = 0;
  playback.underruns = 0;
  playback.playing = true;
  playback.audible = web_audio_start() != 0;
  if (!playback.audible) {
    std::fprintf(stderr, "%s: the browser has not let the page make sound (no click or key on "
                 "it yet): the show runs silently\n", programName());
  }
  scheduleAhead(0);
  addIdleWork(scheduleAhead);
  return kOk;
}

void stopAudioPlayback() {
  if (!playback.playing) return;
  web_audio_stop();
  playback.playing = false;
}

Result seekAudioPlayback(std::uint64_t frame) {
  if (!playback.playing) return kFail;
  // What was scheduled from the old place is dropped; the new place is scheduled as soon as its
  // frames are written (at once where the song is rendered that far).
  web_audio_stop();
  const std::uint64_t place = std::min<std::uint64_t>(frame, playback.buffer.frameCount);
  playback.scheduled = place;
  playback.nextStart = 0;
  playback.segments.clear();
  playback.lastHeard = place;
  scheduleAhead(0);
  return kOk;
}

std::string audioDriverName() {
  if (!playback.playing) return "";
  return playback.audible ? "webaudio" : "silent";
}

AudioPosition audioPlaybackPosition() {
  if (!playback.playing || !playback.audible) return {};
  const double now = web_audio_now();
  // Until the context runs (the browser waits for the viewer), nothing has been heard.
  if (now >= 0) {
    while (playback.segments.size() > 1 && playback.segments[1].start <= now) {
      playback.segments.pop_front();
    }
    if (!playback.segments.empty() && playback.segments.front().start <= now) {
      const Segment& segment = playback.segments.front();
      const double into = std::floor((now - segment.start) * kAudioFrameRate);
      const std::uint64_t heard =
          segment.first + static_cast<std::uint64_t>(std::min<double>(into, segment.count));
      playback.lastHeard = std::max(playback.lastHeard, heard);
    }
  }
  return {playback.lastHeard < playback.buffer.frameCount, playback.lastHeard};
}

}  // namespace platform
