#!/usr/bin/env python3
"""Start-up benchmark: launches the real show in a window and reports how fast it is ready.

Runs the show (build/intro_fixed by default) several times with VANTOR_TIMING=1, which makes it
print a line on standard error at each start-up milestone and after every frame, and prints, as
best / median over the runs:
  - time from launch to the window, to the loading bar full, to the first frame of the first
    world (the loading scene's second included), in wall-clock and in the show's CPU time;
  - peak resident memory (VmHWM) and the steady resident memory a few seconds into the show,
    with where the steady memory goes (code, the sample buffer, texture-sized blocks, the rest).
Then, unless --no-scenes, it watches one run of the live show up to --show-until seconds and
prints per scene (its place in the running order and variant): frames drawn, median frame
time, frames per second, the render scale used (median and lowest; the level of the median:
full size, the checkerboard, or the scale of a smaller picture), and how long the scene was on
screen. For every world it then measures what the median level costs in looks: build/frame_quality
draws the frame in the middle of the scene's slot at full size and at that level and gives the
SSIM of the one against the other (--no-quality skips this).

Without a DISPLAY it starts its own Xvfb (and stops it at the end). Sound goes to SDL's dummy
driver unless SDL_AUDIODRIVER says otherwise. The machine's load average is printed with the
figures: on a shared machine the wall-clock figures are noisy, CPU times less so.

    tools/bench_startup.py [--program build/intro_fixed] [--runs 3] [--no-scenes] [--no-quality]
"""
import argparse
import math
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

MARK = re.compile(r"^\[timing\] (\S+)(.*)$")
FIELD = re.compile(r"(\w+)=(\S+)")
SHOW_ROWS = [  # (variant, duration in seconds) of the running order
    ("9", 1.0), ("8", 25.0), ("1", 3.5), ("11", 5.0), ("1", 3.5), ("12", 25.0), ("1", 3.5),
    ("4", 15.0), ("7", 5.0), ("3", 8.0), ("1", 3.5), ("6", 15.0), ("1", 3.5), ("5", 15.0),
    ("15", 25.0), ("1", 3.5), ("13", 45.0)]


def scale_level(scale):
    """The render-scale level of a frame's reported scale: 0 full size, 1 the checkerboard (about
    5/8 of the full-size cost, reported as 0.79), k >= 2 a smaller picture at scale
    2^(-(k + 1) / 4)."""
    if scale >= 0.999:
        return 0
    return max(1, round(-4.0 * math.log2(scale)) - 1)


def level_name(level):
    if level == 0:
        return "full"
    if level == 1:
        return "checker"
    return f"x{2.0 ** (-(level + 1) / 4.0):.2f}"


def scene_starts():
    """Show time at which each scene of the running order starts."""
    starts, t = [], 0.0
    for _, duration in SHOW_ROWS:
        starts.append(t)
        t += duration
    return starts


def world_quality(quality_program, rows, env):
    """SSIM of each world's median level against full size, at the middle of its slot: a dict
    from scene index to (show time, SSIM). Worlds are the scenes that scale (not 1, not 9)."""
    starts = scene_starts()
    requests = {}
    for scene, variant, _, _, _, scale, _, _, slot in rows:
        if variant in ("1", "9") or not 0 <= scene < len(starts):
            continue
        requests[scene] = (starts[scene] + slot / 2.0, scale_level(scale))
    if not requests:
        return {}
    args = [quality_program, "--repeat", "1"] + [
        f"{t:.2f}:{level}" for t, level in sorted(requests.values())]
    result = subprocess.run(args, env=env, capture_output=True, text=True)
    ssims, current = {}, None
    for line in result.stdout.splitlines():
        m = re.match(r"^t\s+(\S+)\s+variant", line)
        if m:
            current = float(m.group(1))
            continue
        m = re.search(r"SSIM (\S+)", line)
        if m and current is not None:
            ssims[round(current, 2)] = float(m.group(1))
    if result.returncode != 0:
        print(f"frame_quality failed ({result.returncode}): {result.stderr.strip()[-400:]}")
    return {scene: (t, ssims.get(round(t, 2))) for scene, (t, _) in requests.items()}


def start_xvfb():
    """Starts Xvfb on a free display; returns (process, display name)."""
    if shutil.which("Xvfb") is None:
        sys.exit("no DISPLAY and no Xvfb: install xvfb or run under an X server")
    for number in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1920x1200x24", "-noreset"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return proc, f":{number}"
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        proc.kill()
        proc.wait()
    sys.exit("could not start Xvfb")


def proc_status(pid):
    values = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    values[key] = int(rest.split()[0]) / 1024.0  # MiB
    except OSError:
        pass
    return values


def memory_breakdown(pid, sound_start, sound_bytes):
    """Resident MiB of: code, the sample buffer, the main heap (where the C library puts the
    driver's textures once its threshold for separate mappings has grown), texture-sized
    anonymous blocks, the rest."""
    parts = {"code": 0.0, "sound buffer": 0.0, "heap": 0.0, "16 MiB blocks": 0.0, "rest": 0.0}
    blocks = 0
    try:
        with open(f"/proc/{pid}/smaps") as f:
            lines = f.readlines()
    except OSError:
        return parts, 0
    head = None
    header = re.compile(r"^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$")
    for line in lines + ["END"]:
        m = header.match(line)
        if m or line == "END":
            if head is not None:
                start, end, perms, path, rss = head
                size = end - start
                if sound_start is not None and start < sound_start + sound_bytes and \
                        sound_start < end:
                    inside = min(rss, sound_bytes / 1048576.0)
                    parts["sound buffer"] += inside
                    parts["rest"] += rss - inside
                elif "x" in perms and path.startswith("/"):
                    parts["code"] += rss
                elif path == "[heap]":
                    parts["heap"] += rss
                elif not path and 16 << 20 <= size <= (16 << 20) + (1 << 20):
                    parts["16 MiB blocks"] += rss
                    blocks += 1 if rss > 1 else 0
                else:
                    parts["rest"] += rss
            if m:
                head = [int(m.group(1), 16), int(m.group(2), 16), m.group(3), m.group(4), 0.0]
            continue
        if head is not None and line.startswith("Rss:"):
            head[4] = int(line.split()[1]) / 1024.0
    return parts, blocks


class Run:
    """One launch of the show, watched until `until(run)` says it has seen enough."""

    def __init__(self, program, env):
        self.marks = {}      # name -> (seconds since launch, cpu seconds)
        self.frames = []     # (seconds since launch, scene, variant, scale)
        self.sound = (None, 0)
        self.song_at_start = None
        self.peak = 0.0
        self.steady = None
        self.breakdown = None
        self.error_lines = []
        self.launch = time.monotonic()
        self.proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stderr:
            m = MARK.match(line.strip())
            if not m:
                self.error_lines.append(line.rstrip())
                continue
            name, rest = m.group(1), m.group(2)
            fields = dict(FIELD.findall(rest))
            if name == "frame":
                self.frames.append((float(fields["mono_ms"]) / 1000.0 - self.launch,
                                    int(fields["scene"]), fields["variant"],
                                    float(fields["scale"])))
            elif name == "song-rendered-at-start":
                self.song_at_start = float(fields["seconds"])
            elif name == "memory":
                self.sound = (int(fields["start"], 16), int(fields["bytes"]))
            elif "mono_ms" in fields:
                self.marks[name] = (float(fields["mono_ms"]) / 1000.0 - self.launch,
                                    float(fields["cpu_ms"]) / 1000.0)

    def watch(self, until, timeout):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None and time.monotonic() < deadline and not until(self):
            status = proc_status(self.proc.pid)
            self.peak = max(self.peak, status.get("VmHWM", 0.0))
            time.sleep(0.05)
        status = proc_status(self.proc.pid)
        self.peak = max(self.peak, status.get("VmHWM", 0.0))
        self.steady = status.get("VmRSS")
        self.breakdown = memory_breakdown(self.proc.pid, *self.sound)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)  # SDL turns it into a quit request
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.reader.join(timeout=5)


def best_median(values, unit, digits=2):
    values = [v for v in values if v is not None]
    if not values:
        return "n/a"
    return f"{min(values):.{digits}f} / {statistics.median(values):.{digits}f} {unit}"


def scene_report(run):
    """Per scene of the running order: frames, median frame time, fps, scale, time on screen."""
    rows = []
    frames = run.frames
    by_scene = {}
    for k in range(1, len(frames)):
        t, scene, variant, scale = frames[k]
        interval = t - frames[k - 1][0]
        entry = by_scene.setdefault(scene, {"variant": variant, "times": [], "scales": [],
                                            "first": t, "last": t})
        entry["times"].append(interval * 1000.0)
        entry["scales"].append(scale)
        entry["last"] = t
    for scene in sorted(by_scene):
        e = by_scene[scene]
        median = statistics.median(e["times"])
        slot = SHOW_ROWS[scene][1] if 0 <= scene < len(SHOW_ROWS) else float("nan")
        rows.append((scene, e["variant"], len(e["times"]), median, 1000.0 / median,
                     statistics.median(e["scales"]), min(e["scales"]),
                     e["last"] - e["first"] + median / 1000.0, slot))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "intro_fixed"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--hold", type=float, default=8.0,
                        help="seconds after the first world's first frame before the steady "
                             "memory is read and a start-up run ends")
    parser.add_argument("--no-scenes", action="store_true",
                        help="skip the per-scene frame report of the live show")
    parser.add_argument("--no-quality", action="store_true",
                        help="skip the SSIM of each world's median level against full size")
    parser.add_argument("--quality-program", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "frame_quality"))
    parser.add_argument("--show-until", type=float, default=185.0,
                        help="seconds of show time the per-scene run watches (the last scene "
                             "starts at 160 s)")
    parser.add_argument("--extra-env", action="append", default=[],
                        help="NAME=VALUE added to the show's environment (repeatable)")
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    env = dict(os.environ)
    env["VANTOR_TIMING"] = "1"
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    for item in args.extra_env:
        name, _, value = item.partition("=")
        env[name] = value
    xvfb = None
    if not env.get("DISPLAY"):
        xvfb, env["DISPLAY"] = start_xvfb()

    try:
        print(f"program: {program}")
        print(f"load average before: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
        runs = []
        for k in range(args.runs):
            run = Run(program, env)
            run.watch(lambda r: "first-world" in r.marks and
                      r.frames and r.frames[-1][0] - r.marks["first-world"][0] >= args.hold,
                      timeout=120)
            run.stop()
            if "first-world" not in run.marks:
                print(f"run {k + 1}: the show did not reach its first world; its output:")
                print("\n".join(run.error_lines[-20:]))
                return 1
            runs.append(run)
            w, bf, fw = (run.marks[n] for n in ("window", "bar-full", "first-world"))
            print(f"run {k + 1}: window {w[0]:.2f} s, bar full {bf[0]:.2f} s "
                  f"(cpu {bf[1]:.2f} s), first world {fw[0]:.2f} s (cpu {fw[1]:.2f} s), "
                  f"peak {run.peak:.0f} MiB, steady {run.steady:.0f} MiB" +
                  (f", song rendered at the start {run.song_at_start:.0f} s"
                   if run.song_at_start is not None else ""))

        print(f"\nstart-up over {len(runs)} runs (best / median):")
        for label, name in (("launch to window", "window"), ("launch to bar full", "bar-full"),
                            ("launch to first world frame", "first-world")):
            print(f"  {label:30s} wall {best_median([r.marks[name][0] for r in runs], 's')}"
                  f"   cpu {best_median([r.marks[name][1] for r in runs], 's')}")
        print(f"  {'peak resident memory':30s} {best_median([r.peak for r in runs], 'MiB', 0)}")
        print(f"  {'steady resident memory':30s} {best_median([r.steady for r in runs], 'MiB', 0)}")
        parts, blocks = runs[-1].breakdown
        print("  steady memory of the last run: " + ", ".join(
            f"{name} {value:.0f} MiB" for name, value in parts.items()) +
            f" ({blocks} resident 16 MiB blocks)")

        if not args.no_scenes:
            print(f"\nlive show up to {args.show_until:.0f} s of show time "
                  f"(load average now {os.getloadavg()[0]:.2f}):")
            run = Run(program, env)

            def far_enough(r):
                if "sound-started" not in r.marks or not r.frames:
                    return False
                return r.frames[-1][0] - r.marks["sound-started"][0] >= args.show_until

            run.watch(far_enough, timeout=args.show_until + 120)
            run.stop()
            parts, blocks = run.breakdown
            print(f"peak resident memory {run.peak:.0f} MiB, at the end {run.steady:.0f} MiB: " +
                  ", ".join(f"{name} {value:.0f} MiB" for name, value in parts.items()))
            rows = scene_report(run)
            quality = {}
            if not args.no_quality:
                quality = world_quality(os.path.abspath(args.quality_program), rows, env)
            print(f"{'scene':>5} {'variant':>7} {'frames':>6} {'median ms':>9} {'fps':>6} "
                  f"{'scale':>5} {'min':>5} {'level':>7} {'on screen s':>11} {'slot s':>6} "
                  f"{'SSIM at':>7} {'SSIM':>6}")
            for scene, variant, n, median, fps, scale, low, shown, slot in rows:
                t, ssim = quality.get(scene, (None, None))
                where = f"{t:7.1f}" if t is not None else f"{'':7}"
                value = f"{ssim:6.3f}" if ssim is not None else f"{'':6}"
                print(f"{scene:>5} {variant:>7} {n:>6} {median:>9.1f} {fps:>6.1f} "
                      f"{scale:>5.2f} {low:>5.2f} {level_name(scale_level(scale)):>7} "
                      f"{shown:>11.1f} {slot:>6.1f} {where} {value}")
            print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
