#!/usr/bin/env python3
"""The pitch track of a recorded ride: per quarter second, the sound's level (RMS, dBFS), its
upward zero crossings a second, and the fundamental between 15 and 250 Hz (the engine's note,
from the autocorrelation of the left channel taken down to 1 kHz), beside the vehicle's speed
from the run's trace when one is given. The last lines sum up: how the crossings and the
fundamental go with the speed (correlation), and their means by speed band.

    python3 scripts/sound-track.py RIDE.wav [--trace RIDE.jsonl] [--window SECONDS]
"""
import argparse
import json
import math
import struct
import sys


def read_left(path):
    # RIFF chunks read by hand: OpenAL's wave writer uses the extensible format, which the
    # standard wave module refuses.
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if not fmt or samples is None:
        sys.exit(f"{path}: no format or no samples (was the recording cut short?)")
    _, channels, rate, _, _, bits = fmt
    if bits != 16:
        sys.exit(f"{path}: {bits}-bit samples; record 16-bit (sample-type = int16)")
    count = len(samples) // 2
    values = struct.unpack(f"<{count}h", samples[:2 * count])
    return rate, [v / 32768.0 for v in values[::channels]]


def pitch_hz(part, rate):
    # Down to about 1 kHz by averaging, then the shortest lag within 10 % of the best.
    step = max(1, rate // 1000)
    d = [sum(part[i:i + step]) for i in range(0, len(part) - step + 1, step)]
    r_rate = rate / step
    lo, hi = int(r_rate / 250), int(r_rate / 15)
    r = [0.0] * (hi + 2)
    for lag in range(lo, hi + 2):
        a, b = d[:-lag], d[lag:]
        xy = sum(x * y for x, y in zip(a, b))
        xx = sum(x * x for x in a)
        yy = sum(y * y for y in b)
        r[lag] = xy / math.sqrt(xx * yy) if xx > 0 and yy > 0 else 0.0
    best = max(r[lo:])
    if best < 0.3:
        return 0.0
    for lag in range(lo + 1, hi + 1):
        if r[lag] >= 0.9 * best and r[lag] >= r[lag - 1] and r[lag] >= r[lag + 1]:
            return r_rate / lag
    return 0.0


def speeds(trace):
    """(unscaled time, speed, in the air) per frame. In the air is read from the motion: the
    vehicle's vertical speed falling at the world's gravity, give or take 3 m/s² (drag), over the
    frame (a trace carries no ground flags)."""
    frames = []
    with open(trace) as f:
        for line in f:
            j = json.loads(line)
            v = j.get("vehicle")
            if v:
                frames.append((j["unscaledTime"], j["time"], v["velocity"]))
    out = []
    for i, (u, t, (vx, vy, vz)) in enumerate(frames):
        air = False
        if 0 < i < len(frames) - 1:
            dt = frames[i + 1][1] - frames[i - 1][1]
            if dt > 0:
                air = abs((frames[i + 1][2][1] - frames[i - 1][2][1]) / dt + 9.81) < 3.0
        out.append((u, math.sqrt(vx * vx + vy * vy + vz * vz), air))
    return out


def correlation(a, b):
    n = len(a)
    if n < 3:
        return float("nan")
    ma, mb = sum(a) / n, sum(b) / n
    ab = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    aa = sum((x - ma) ** 2 for x in a)
    bb = sum((y - mb) ** 2 for y in b)
    return ab / math.sqrt(aa * bb) if aa > 0 and bb > 0 else float("nan")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("wav")
    p.add_argument("--trace")
    p.add_argument("--window", type=float, default=0.25)
    a = p.parse_args()
    rate, s = read_left(a.wav)
    track = speeds(a.trace) if a.trace else []
    n = int(a.window * rate)
    rows = []
    print("   t(s)  speed(m/s)  level(dB)  crossings/s  pitch(Hz)  (air: falling freely)")
    for start in range(0, len(s) - n + 1, n):
        part = s[start:start + n]
        t = start / rate
        rms = math.sqrt(sum(x * x for x in part) / n)
        up = sum(1 for i in range(1, n) if part[i - 1] < 0.0 <= part[i])
        f0 = pitch_hz(part, rate) if rms > 1e-4 else 0.0
        near = [(v, air) for (u, v, air) in track if t <= u < t + a.window]
        speed = sum(v for v, _ in near) / len(near) if near else float("nan")
        flying = bool(near) and sum(1 for _, air in near if air) > len(near) / 2
        rows.append((t, speed, rms, up / a.window, f0, flying))
        db = 20 * math.log10(rms) if rms > 0 else -120.0
        print(f"{t:7.2f}  {speed:10.1f}  {db:9.1f}  {up / a.window:11.0f}  {f0:9.1f}{'  air' if flying else ''}")
    moving = [r for r in rows if not math.isnan(r[1]) and r[1] > 1.0 and r[4] > 0]
    air = [r for r in moving if r[5]]
    if air:
        print(f"in the air: {len(air)} windows, pitch {sum(r[4] for r in air) / len(air):5.1f} Hz at "
              f"{sum(r[1] for r in air) / len(air):4.1f} m/s")
    moving = [r for r in moving if not r[5]]
    if moving:
        print("on the ground:")
        print(f"correlation with speed: crossings {correlation([r[1] for r in moving], [r[3] for r in moving]):.2f}, "
              f"pitch {correlation([r[1] for r in moving], [r[4] for r in moving]):.2f} ({len(moving)} windows moving)")
        for lo, hi in ((1, 8), (8, 14), (14, 20), (20, 99)):
            band = [r for r in moving if lo <= r[1] < hi]
            if band:
                print(f"  {lo:2d}-{hi:2d} m/s: {len(band):3d} windows, crossings {sum(r[3] for r in band) / len(band):5.0f}/s, "
                      f"pitch {sum(r[4] for r in band) / len(band):5.1f} Hz")


if __name__ == "__main__":
    main()
