#!/usr/bin/env python3
"""Writes docs/course-difficulty.md: for every setting's course, its length, its obstacles, and
for each vehicle the solution's riding time and how many key changes it needs. Replays every
solution with the runner (in parallel) to time it. Usage: python3 scripts/course-table.py [BIN]"""
import concurrent.futures, os, re, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build/release/ridgerun')
SETTINGS = ['Hills', 'Coast', 'Hills2', 'Scrap', 'Scrap2', 'Coast2', 'Snow', 'Snow2', 'Works', 'Ruins']
TERRAIN = {'slope', 'hill', 'bumps', 'ramp', 'step', 'steps', 'gap'}
START_OF_PLAY = 4.5  # the tap at 3.0 s and the 1.5 s countdown

def describe(path):
  length, obstacles, checkpoints, objects = 0.0, 0, 0, set()
  for raw in open(path):
    line = raw.split(' #')[0].strip()
    if not line or line.startswith('#'):
      continue
    w = line.split()
    if w[0] in ('flat', 'slope', 'hill', 'ramp', 'gap'):
      length += float(w[1])
    elif w[0] in ('bumps', 'steps'):
      length += int(w[1]) * float(w[3])
    if w[0] in TERRAIN:
      obstacles += 1
    elif w[0] == 'place':
      obstacles += 1
      objects.add(w[1])
    elif w[0] == 'checkpoint':
      checkpoints += 1
  return length, obstacles, checkpoints, sorted(objects)

def replay(edition, level):
  solution = os.path.join(ROOT, 'content/solutions', edition, f'Level{level}.txt')
  if not os.path.exists(solution):
    return None, None
  changes = sum(1 for l in open(solution) if re.search(r' key(down|up) ', l))
  with tempfile.TemporaryDirectory() as store:
    out = subprocess.run([BIN, '--edition', edition, '--ride', str(level), '--headless', '--seconds', '400',
                          '--until-finish', '--script', solution, '--data-dir', store],
                         capture_output=True, text=True).stdout
  m = re.search(r'reached the finish at ([0-9.]+) s', out)
  return (float(m.group(1)) - START_OF_PLAY if m else None), changes

def main():
  jobs = {}
  with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
    for s in SETTINGS:
      for kind in ('Bike', 'Quad'):
        for n in range(1, 11):
          jobs[(s, kind, n)] = pool.submit(replay, kind + s, n)
  rows = ['# Course difficulty', '',
          'Made by `python3 scripts/course-table.py` from the course descriptions and their solutions.',
          'Length is metres of ground; obstacles count the pieces that are not flat and the course objects;',
          'time is the solution\'s riding time from "GO" to the finish, in seconds; keys is how many key',
          'presses and releases the solution needs.', '',
          '| course | length m | obstacles | checkpoints | objects | motorbike time s | keys | quad time s | keys |',
          '|---|---|---|---|---|---|---|---|---|']
  for s in SETTINGS:
    for n in range(1, 11):
      path = os.path.join(ROOT, 'content/courses', s, f'Level{n}.course')
      if os.path.exists(path):
        length, obstacles, checkpoints, objects = describe(path)
        name = f'{s} {n}'
      elif n == 1:
        # a setting without its own first course rides the hand-made shared one
        length, obstacles, checkpoints, objects = 633, 12, 2, []
        name = f'{s} {n} (content/levels/Level1.json, hand-made)'
      else:
        continue
      cells = []
      for kind in ('Bike', 'Quad'):
        t, keys = jobs[(s, kind, n)].result()
        cells += ['-' if t is None else f'{t:.1f}', '-' if keys is None else str(keys)]
      rows.append(f'| {name} | {length:.0f} | {obstacles} | {checkpoints} | {", ".join(objects) or "-"} | ' +
                  ' | '.join(cells) + ' |')
  open(os.path.join(ROOT, 'docs/course-difficulty.md'), 'w').write('\n'.join(rows) + '\n')

main()
