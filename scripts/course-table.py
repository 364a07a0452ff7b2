#!/usr/bin/env python3
"""Writes docs/course-difficulty.md and the courses' profile pictures (docs/courses/profiles/):
for every setting's course its length, checkpoints and objects, for each vehicle the solution's
riding time, its key changes and their peak rate (the most in any one second), and how far the
naive players get (game/bot/NaiveRider.h: their farthest point on the first life and with
retries, as a share of the way from the start to the finish, and whether any finished).

The solutions are replayed in parallel to time them. The naive players' rides come from
scripts/naive-check.sh: with --naive FILE its results (OUT=FILE bash scripts/naive-check.sh),
else it runs the check itself (the full form, several minutes).

Usage: python3 scripts/course-table.py [--bin RIDGERUN] [--naive FILE]"""
import argparse, concurrent.futures, json, os, re, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETTINGS = ['Hills', 'Coast', 'Hills2', 'Scrap', 'Scrap2', 'Coast2', 'Snow', 'Snow2', 'Works', 'Ruins']
KINDS = {'Bike': 'motorbike', 'Quad': 'quad'}
START_OF_PLAY = 4.5  # the tap at 3.0 s and the 1.5 s countdown
BARS = {'Log', 'Girder', 'Lintel'}


def level_file(setting, n):
  own = os.path.join(ROOT, 'content/settings', setting.lower(), f'Level{n}.json')
  return own if os.path.exists(own) else os.path.join(ROOT, 'content/levels', f'Level{n}.json')


def read_level(path):
  """The ground profile and the named objects (name, x, y) of a level template."""
  text = ''.join(l for l in open(path) if not l.lstrip().startswith('//'))
  root = json.loads(text)['template']
  profile, objects = [], []
  for child in root.get('children', []):
    for comp in child.get('components', []):
      if comp.get('fields', {}).get('shape') == 'Profile' and child.get('name') == 'Ground':
        profile = [tuple(p) for p in comp['fields']['profile']]
    if 'position' in child and child.get('name') not in ('Ground', 'CameraSpline', 'Scenery', 'Mood'):
      objects.append((child['name'], child['position'][0], child['position'][1]))
  return profile, objects


def key_rate(path):
  """Key changes, the most in any one second, and the shortest hold, of an input script."""
  times, down, hold = [], {}, None
  for line in open(path):
    w = line.split('#')[0].split()
    if len(w) >= 3 and w[1] in ('keydown', 'keyup'):
      t = float(w[0])
      times.append(t)
      if w[1] == 'keydown':
        down[w[2]] = t
      elif w[2] in down:
        h = t - down.pop(w[2])
        hold = h if hold is None else min(hold, h)
  peak, j = 0, 0
  for i, t in enumerate(times):
    while j < len(times) and times[j] < t + 1.0 - 1e-5:
      j += 1
    peak = max(peak, j - i)
  return len(times), peak


def replay(binary, edition, level):
  solution = os.path.join(ROOT, 'content/solutions', edition, f'Level{level}.txt')
  if not os.path.exists(solution):
    return None
  changes, peak = key_rate(solution)
  with tempfile.TemporaryDirectory() as store:
    out = subprocess.run([binary, '--edition', edition, '--ride', str(level), '--headless', '--seconds', '400',
                          '--until-finish', '--script', solution, '--data-dir', store],
                         capture_output=True, text=True).stdout
  m = re.search(r'reached the finish at ([0-9.]+) s', out)
  return (float(m.group(1)) - START_OF_PLAY if m else None), changes, peak


def naive_results(path, binary):
  """{(edition, level): [(pattern, text)]} from naive-check.sh's results."""
  if not path:
    path = tempfile.mktemp(suffix='.tsv')
    subprocess.run(['bash', os.path.join(ROOT, 'scripts/naive-check.sh')],
                   env=dict(os.environ, OUT=path, RIDGERUN_BIN=binary), stdout=subprocess.DEVNULL)
  results = {}
  for line in open(path):
    edition, level, pattern, text = line.rstrip('\n').split('\t')
    results.setdefault((edition, int(level)), []).append((pattern, text))
  return results


def naive_cell(rides, start, finish):
  """'first life 23 % (on-off-3), retries 41 %, no finish' for one course and vehicle."""
  if not rides:
    return '-'
  share = lambda x: max(0.0, min(1.0, (x - start) / (finish - start))) * 100
  first, best, finished = (0, ''), (0, ''), []
  for pattern, text in rides:
    m = re.match(r'finished on life (\d+) at ([0-9.]+) s', text)
    if m:
      finished.append(f'{pattern} on life {m.group(1)} at {float(m.group(2)):.0f} s')
      continue
    m = re.search(r'first life to x = ([-0-9.]+) m, farthest x = ([-0-9.]+) m', text)
    if m:
      first = max(first, (share(float(m.group(1))), pattern))
      best = max(best, (share(float(m.group(2))), pattern))
  cell = f'first life {first[0]:.0f} % ({first[1]}), retries {best[0]:.0f} %'
  return cell + ('; finished: ' + ', '.join(finished) if finished else '; none finished')


def profile_svg(profile, objects, title):
  """The course's ground line from the start to its end, heights drawn four times as steep."""
  xs = [p[0] for p in profile if p[0] >= -12]
  x0, x1 = min(xs), max(xs)
  ys = [p[1] for p in profile if p[1] > -7]  # a pit's floor is drawn as its top edge
  y0, y1 = min(ys + [0]), max(ys + [0]) + 5
  width, sx = 960, 960 / (x1 - x0)
  sy = sx * 4
  height = int((y1 - y0) * sy) + 40
  px = lambda x: (x - x0) * sx
  py = lambda y: height - 20 - (max(y, y0 - 1) - y0) * sy
  points = ' '.join(f'{px(x):.1f},{py(y):.1f}' for x, y in profile)
  out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">',
         f'<title>{title}</title>', f'<rect width="{width}" height="{height}" fill="#eef3f7"/>',
         f'<polygon points="{px(x0):.1f},{height} {points} {px(x1):.1f},{height}" fill="#8a7a5a" stroke="#3d3424"/>']
  for name, x, y in objects:
    if name == 'StartPosition':
      out.append(f'<circle cx="{px(x):.1f}" cy="{py(y) - 6:.1f}" r="5" fill="#2a9d3a"><title>start</title></circle>')
    elif name.startswith('CheckPoint'):
      out.append(f'<line x1="{px(x):.1f}" y1="{py(y):.1f}" x2="{px(x):.1f}" y2="{py(y) - 24:.1f}" stroke="#2464c8" '
                 f'stroke-width="3"><title>{name}</title></line>')
    elif name == 'Finish':
      out.append(f'<rect x="{px(x) - 3:.1f}" y="{py(y) - 28:.1f}" width="6" height="28" fill="#111">'
                 f'<title>finish</title></rect>')
    elif re.sub(r'\d+$', '', name) in BARS:
      out.append(f'<rect x="{px(x - 6):.1f}" y="{py(y + 0.2):.1f}" width="{12 * sx:.1f}" height="{max(2, 0.4 * sy):.1f}" '
                 f'fill="#7a4a20"><title>{name}</title></rect>')
    else:
      out.append(f'<circle cx="{px(x):.1f}" cy="{py(y) - 4:.1f}" r="3" fill="#d0602a"><title>{name}</title></circle>')
  out.append('</svg>')
  return '\n'.join(out) + '\n'


def main():
  ap = argparse.ArgumentParser()
  ap.add_argument('--bin', default=os.path.join(ROOT, 'build/release/ridgerun'))
  ap.add_argument('--naive', help="naive-check.sh's results (OUT=FILE); without it the check runs here")
  args = ap.parse_args()
  naive = naive_results(args.naive, args.bin)
  jobs = {}
  with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
    for s in SETTINGS:
      for kind in KINDS:
        for n in range(1, 11):
          jobs[(s, kind, n)] = pool.submit(replay, args.bin, kind + s, n)
  os.makedirs(os.path.join(ROOT, 'docs/courses/profiles'), exist_ok=True)
  rows = ['# Course difficulty', '',
          'Made by `python3 scripts/course-table.py` from the courses, their solutions and the naive players\' rides.',
          'Length is metres of ground from the start to the finish; time is the solution\'s riding time from "GO" to',
          'the finish in seconds; keys is how many key presses and releases the solution needs, peak the most of them',
          'in any one second (at most 6 for a person, docs/development.md). The naive players (held throttle, lean',
          'pulses, throttle on/off rhythms) each ride with retries from the checkpoints: the farthest any of them got',
          'on its first life and with retries within 5 minutes, as a share of the way to the finish, and which',
          'finished. Each course\'s profile (heights drawn four times as steep; start green, checkpoints blue, the',
          'finish black, the bars over kickers brown, other course objects orange) is in `docs/courses/profiles/`.', '']
  for s in SETTINGS:
    rows += [f'## {s}', '',
             '| course | length m | checkpoints | objects | motorbike time s | keys | peak | quad time s | keys | peak |',
             '|---|---|---|---|---|---|---|---|---|---|']
    naive_rows = []
    for n in range(1, 11):
      path = level_file(s, n)
      profile, objects = read_level(path)
      where = {name: x for name, x, _ in objects}
      start, finish = where.get('StartPosition', 0.0), where.get('Finish', profile[-1][0])
      checkpoints = sum(1 for name, _, _ in objects if name.startswith('CheckPoint'))
      kinds = sorted({re.sub(r'\d+$', '', name) for name, _, _ in objects
                      if name not in ('StartPosition', 'Finish') and not name.startswith('CheckPoint')})
      hand = '' if 'settings' in path else ' (hand-made)'
      picture = f'courses/profiles/{s.lower()}-{n}.svg'
      open(os.path.join(ROOT, 'docs', picture), 'w').write(profile_svg(profile, objects, f'{s} level {n}'))
      cells = []
      for kind in KINDS:
        r = jobs[(s, kind, n)].result()
        cells += ['-', '-', '-'] if r is None else ['-' if r[0] is None else f'{r[0]:.1f}', str(r[1]), str(r[2])]
      rows.append(f'| [{s} {n}]({picture}){hand} | {finish - start:.0f} | {checkpoints} | {", ".join(kinds) or "-"} | ' +
                  ' | '.join(cells) + ' |')
      naive_rows.append(f'| {s} {n} | ' + ' | '.join(naive_cell(naive.get((kind + s, n)), start, finish)
                                                     for kind in KINDS) + ' |')
    rows += ['', '| course | naive players, motorbike | naive players, quad |', '|---|---|---|'] + naive_rows
    rows += ['', f'![{s} 1](courses/profiles/{s.lower()}-1.svg)', '', f'![{s} 10](courses/profiles/{s.lower()}-10.svg)', '']
  open(os.path.join(ROOT, 'docs/course-difficulty.md'), 'w').write('\n'.join(rows) + '\n')


main()
