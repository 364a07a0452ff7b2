#!/usr/bin/env python3
"""Writes content/ui/textures/MedalDisc.png: the medal shown beside a finish time and a level
button's caption, a white disc with a raised rim and a star, which the game tints gold, silver or
bronze. Usage: python3 scripts/make-medal-disc.py"""
import math, os, struct, zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZE = 64

def star(x, y, outer, inner):
  # Inside a five-pointed star centred on the origin, point up.
  a = math.atan2(x, -y) % (2 * math.pi / 5) - math.pi / 5
  r = math.hypot(x, y)
  edge = inner + (outer - inner) * abs(a) / (math.pi / 5)
  return r < edge

def pixel(px, py):
  c = (SIZE - 1) / 2
  x, y = px - c, py - c
  r = math.hypot(x, y)
  alpha = max(0.0, min(1.0, (SIZE / 2 - 1) - r + 0.5))  # one pixel of soft edge
  shade = 1.0
  if r > SIZE / 2 - 7:
    shade = 0.78  # the rim
  elif star(x, y, SIZE * 0.3, SIZE * 0.13):
    shade = 0.86
  v = round(255 * shade)
  return bytes((v, v, v, round(255 * alpha)))

def main():
  rows = b''.join(b'\0' + b''.join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE))
  def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
  png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)) +
         chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))
  out = os.path.join(ROOT, 'content/ui/textures/MedalDisc.png')
  with open(out, 'wb') as f:
    f.write(png)
  print(out)

if __name__ == '__main__':
  main()
