#!/usr/bin/env python3
"""Writes the par times: content/settings/<setting>/ParTimes.json for every setting with a stored
solution. Each solution (content/solutions/<Edition>/Level<N>.txt) is replayed headless, in
parallel, each in a fresh store, and the run time the game itself stored for the finish ("best" +
N, the time the finish screen shows) becomes that edition's par for level N. Each naive player
(ridgerun --naive) rides each course too, on one life: a par is never above the fastest naive
finish less 10 ms, so that a naive finish never earns gold. A course without a solution, or whose
solution no longer finishes, gets no par (0): the game shows it no medal.

Usage: python3 scripts/par-times.py [--bin RIDGERUN] [--jobs N] [--content DIR] [EDITION ...]
With editions named, only theirs are replayed; the other editions' pars already in the files stay."""
import argparse, concurrent.futures, json, os, re, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETTINGS = ['Hills', 'Coast', 'Hills2', 'Scrap', 'Scrap2', 'Coast2', 'Snow', 'Snow2', 'Works', 'Ruins']
KINDS = {'Bike': 'motorbike', 'Quad': 'quad'}
LEVELS = range(1, 11)
NAIVE_PATTERNS = ['held', 'lean-back-1', 'lean-back-2', 'lean-forward-2', 'on-off-0.5', 'on-off-1', 'on-off-1.5',
                  'on-off-2', 'on-off-3']
# A par is never within this of a naive player's finish: such a finish earns silver at best.
NAIVE_MARGIN = 0.01

def stored_time(binary, content, edition, level, ride_args):
  """The run time the game stored for a finish of `ride_args` from a fresh store, or None (with
  a reason) when the ride did not finish."""
  with tempfile.TemporaryDirectory() as store:
    ride = subprocess.run([binary, '--edition', edition, '--ride', str(level), '--headless', '--data-dir', store] +
                          ride_args, capture_output=True, text=True, env=dict(os.environ, RIDGERUN_CONTENT_DIR=content))
    if ride.returncode != 0:
      return None, (ride.stderr.strip().splitlines() or ['exit status %d' % ride.returncode])[-1]
    dump = subprocess.run([binary, 'store-dump', '--data-dir', store, '--edition', edition],
                          capture_output=True, text=True)
    if dump.returncode != 0:
      return None, 'store-dump: ' + dump.stderr.strip()
    best = json.loads(dump.stdout).get(f'best{level}')
    if not best or best.get('type') != 'float':
      return None, 'the ride stored no best time'
    return float(best['value']), None

def replay(binary, content, edition, level):
  """The run time stored by the replay of the solution, or None (with a reason) when it has none."""
  solution = os.path.join(content, 'solutions', edition, f'Level{level}.txt')
  if not os.path.exists(solution):
    return None, None
  return stored_time(binary, content, edition, level, ['--seconds', '400', '--until-finish', '--script', solution])

def naive_best(binary, content, edition, level):
  """The fastest first-life finish of any naive player (ridgerun --naive), or None; None too for a
  level without a solution (it gets no par)."""
  if not os.path.exists(os.path.join(content, 'solutions', edition, f'Level{level}.txt')):
    return None
  times = [stored_time(binary, content, edition, level, ['--seconds', '400', '--naive', p, '--lives', '1'])[0]
           for p in NAIVE_PATTERNS]
  times = [t for t in times if t is not None]
  return min(times) if times else None

def read_existing(path):
  if not os.path.exists(path):
    return {}
  text = ''.join(l for l in open(path) if not l.lstrip().startswith('//'))
  try:
    for c in json.loads(text)['template']['components']:
      if c.get('type') == 'ParTimes':
        return c.get('fields', {})
  except (ValueError, KeyError, TypeError):
    print(f'{path}: not a par file written by this tool; rewriting it', file=sys.stderr)
  return {}

def write(path, times):
  os.makedirs(os.path.dirname(path), exist_ok=True)
  fields = ', '.join(f'"{kind}": [' + ', '.join('%.3f' % t for t in times[kind]) + ']' for kind in KINDS.values())
  with open(path, 'w') as f:
    f.write('// Made by `python3 scripts/par-times.py` from content/solutions/: seconds from "GO" to the\n'
            '// finish of each level\'s solution, 0 for none. Run it again rather than changing this file.\n')
    f.write('{"template": {"name": "ParTimes", "components": [\n')
    f.write('  {"type": "ParTimes", "fields": {' + fields + '}}\n]}}\n')

def main():
  ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
  ap.add_argument('--bin', default=os.environ.get('RIDGERUN_BIN', os.path.join(ROOT, 'build/release/ridgerun')))
  ap.add_argument('--jobs', type=int, default=min(6, os.cpu_count() or 1))
  ap.add_argument('--content', default=os.path.join(ROOT, 'content'),
                  help='the content folder whose solutions are replayed and whose settings get the par files')
  ap.add_argument('editions', nargs='*')
  args = ap.parse_args()
  known = [k + s for s in SETTINGS for k in KINDS]
  unknown = [e for e in args.editions if e not in known]
  if unknown:
    sys.exit(f'par-times: unknown edition {", ".join(unknown)}; the editions are {", ".join(known)}')
  if not os.access(args.bin, os.X_OK):
    sys.exit(f'par-times: no runner at {args.bin}; build it (cmake --build --preset release) or pass --bin')
  editions = args.editions or known
  content = os.path.abspath(args.content)
  with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
    jobs = {(e, n): pool.submit(replay, args.bin, content, e, n) for e in editions for n in LEVELS}
    naive = {(e, n): pool.submit(naive_best, args.bin, content, e, n) for e in editions for n in LEVELS}
    status = 0
    for s in SETTINGS:
      chosen = [k for k in KINDS if k + s in editions]
      path = os.path.join(content, 'settings', s.lower(), 'ParTimes.json')
      existing = read_existing(path)
      times, found = {}, os.path.exists(path)
      for k, kind in KINDS.items():
        old = [float(t) for t in existing.get(kind, [])][:len(LEVELS)]
        times[kind] = old + [0.0] * (len(LEVELS) - len(old))
        if k not in chosen:
          continue
        for n in LEVELS:
          seconds, problem = jobs[(k + s, n)].result()
          floor = naive[(k + s, n)].result()
          capped = seconds is not None and floor is not None and seconds > floor - NAIVE_MARGIN
          if capped:
            seconds = floor - NAIVE_MARGIN
          times[kind][n - 1] = round(seconds, 3) if seconds is not None else 0.0
          if seconds is not None:
            found = True
            print(f'{k + s} Level{n}: par {seconds:.3f} s' + (' (just under a naive player\'s finish)' if capped else ''))
          elif problem:
            status = 1
            print(f'{k + s} Level{n}: no par, the solution does not finish: {problem}', file=sys.stderr)
      if found:
        write(path, times)
  return status

if __name__ == '__main__':
  sys.exit(main())
