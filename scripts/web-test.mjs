// The browser test's driver (run by scripts/web-test.sh): talks to a headless Chromium over the
// DevTools protocol, with Node's own WebSocket, and plays the browser build as a player would.
//
//   node --experimental-websocket scripts/web-test.mjs --devtools WS_URL --site URL \
//        --edition NAME --shots DIR [--native-fps FPS]
//
// Each step prints one line, "ok ..." or "FAIL ...", and the figures as "figure web_... = ...".
// The exit status is the number of failed steps (0: all passed).

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
const site = args.site.endsWith('/') ? args.site : args.site + '/';
const edition = args.edition;
const shots = args.shots;
let failures = 0;

function log(text) { console.log(text); }
function ok(text) { log('ok ' + text); }
function fail(text) { failures += 1; log('FAIL ' + text); }

// A DevTools connection: commands with replies, events by name, all sessions on one socket.
class DevTools {
  constructor(url) {
    this.url = url;
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
  }
  open() {
    return new Promise((resolve, reject) => {
      this.ws = new WebSocket(this.url);
      this.ws.onopen = () => resolve();
      this.ws.onerror = (e) => reject(new Error('cannot reach Chromium\'s DevTools at ' + this.url + ': ' + (e.message || e.type)));
      this.ws.onmessage = (m) => {
        const msg = JSON.parse(typeof m.data === 'string' ? m.data : Buffer.from(m.data).toString());
        if (msg.id && this.waiting.has(msg.id)) {
          const { resolve: done, reject: refuse, method } = this.waiting.get(msg.id);
          this.waiting.delete(msg.id);
          if (msg.error) refuse(new Error(method + ': ' + msg.error.message));
          else done(msg.result);
        } else if (msg.method) {
          for (const l of this.listeners) l(msg);
        }
      };
    });
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.ws.send(JSON.stringify(message));
    });
  }
  on(fn) { this.listeners.push(fn); }
  close() { this.ws.close(); }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One tab: its console lines (trace lines parsed), screenshots, input.
class Tab {
  constructor(devtools, sessionId, name) {
    this.dt = devtools;
    this.session = sessionId;
    this.name = name;
    this.traces = [];
    this.lines = [];
    this.watchers = [];
    devtools.on((msg) => {
      if (msg.sessionId !== this.session) return;
      if (msg.method === 'Runtime.consoleAPICalled') {
        const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
        this.onLine(text, msg.params.type);
      } else if (msg.method === 'Runtime.exceptionThrown') {
        this.onLine('exception: ' + JSON.stringify(msg.params.exceptionDetails.exception?.description ||
                                                   msg.params.exceptionDetails.text), 'error');
      }
    });
  }
  static async open(devtools, name, viewport) {
    const { targetId } = await devtools.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await devtools.send('Target.attachToTarget', { targetId, flatten: true });
    const tab = new Tab(devtools, sessionId, name);
    tab.targetId = targetId;
    await tab.send('Runtime.enable');
    await tab.send('Page.enable');
    await tab.send('Emulation.setDeviceMetricsOverride', viewport);
    if (viewport.mobile) await tab.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return tab;
  }
  send(method, params) { return this.dt.send(method, params, this.session); }
  onLine(text, type) {
    this.lines.push(text);
    if (text.startsWith('trace ')) {
      try {
        const t = JSON.parse(text.slice(6));
        t.wall = Date.now();
        this.traces.push(t);
      } catch (e) {
        this.lines.push('unreadable trace line: ' + text.slice(0, 200));
      }
    } else if (type === 'error' || type === 'warning') {
      log(`  [${this.name} console] ${text}`);
    }
    for (const w of [...this.watchers]) w();
  }
  // Waits until `test` returns something truthy (checked on every console line and every 250 ms).
  until(what, test, timeoutMs) {
    return new Promise((resolve, reject) => {
      let timer = null, poll = null;
      const check = () => {
        let v;
        try { v = test(); } catch (e) { v = undefined; }
        if (v) {
          clearTimeout(timer);
          clearInterval(poll);
          this.watchers = this.watchers.filter((w) => w !== check);
          resolve(v);
        }
      };
      this.watchers.push(check);
      poll = setInterval(check, 250);
      timer = setTimeout(() => {
        clearInterval(poll);
        this.watchers = this.watchers.filter((w) => w !== check);
        const last = this.traces.at(-1);
        reject(new Error(`${what}: not seen within ${timeoutMs / 1000} s` +
                         (last ? `; the last trace line had screens ${JSON.stringify(last.screens)} at ${last.unscaledTime} s` : '; no trace line came') +
                         (this.lines.length ? `; last console line: ${this.lines.at(-1).slice(0, 300)}` : '')));
      }, timeoutMs);
      check();
    });
  }
  lastTrace(test) {
    for (let i = this.traces.length - 1; i >= 0; --i) if (test(this.traces[i])) return this.traces[i];
    return undefined;
  }
  async navigate(path) {
    this.traces = [];
    this.lines = [];
    await this.send('Page.navigate', { url: site + path });
  }
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true });
    return r.result.value;
  }
  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(shots, file), Buffer.from(data, 'base64'));
  }
  async click(x, y) {
    for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }
  async key(code, keyCode) {
    const key = code;
    for (const type of ['rawKeyDown', 'keyUp']) {
      await this.send('Input.dispatchKeyEvent', { type, code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
      await sleep(80);
    }
  }
  async touch(type, x, y) {
    await this.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  }
  close() { return this.dt.send('Target.closeTarget', { targetId: this.targetId }); }
}

const screensOf = (t) => t.screens || [];
const label = (t, path) => (t.labels || {})[path];

async function step(name, body) {
  try {
    await body();
  } catch (e) {
    fail(name + ': ' + e.message);
  }
}

const devtools = new DevTools(args.devtools);
await devtools.open();
const desktop = { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false };

// 1. A first visit: the download, the game's own loading screen, then the title.
const tab = await Tab.open(devtools, 'desktop', desktop);
let titleSeconds = 0;
await step('the title', async () => {
  const started = Date.now();
  await tab.navigate('index.html?trace=1');
  const title = await tab.until('the title (screens "_MainMenu")', () => tab.lastTrace((t) => screensOf(t).includes('_MainMenu')), 60000);
  titleSeconds = (title.wall - started) / 1000;
  log(`figure web_time_to_title = ${titleSeconds.toFixed(2)} s (a first visit: download, start, the game's loading screen)`);
  await sleep(500);
  await tab.screenshot('web-title.png');
  if (titleSeconds > 5) throw new Error(`the title took ${titleSeconds.toFixed(2)} s, more than 5 s`);
  ok(`the title after ${titleSeconds.toFixed(2)} s`);
});

// 1b. The page's own progress bar while the download arrives (the network slowed to 4 Mbit/s).
await step('the download progress bar', async () => {
  const slow = await Tab.open(devtools, 'slow', desktop);
  await slow.send('Network.enable');
  await slow.send('Network.setCacheDisabled', { cacheDisabled: true });
  await slow.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 500000, uploadThroughput: 500000 });
  await slow.navigate('index.html');
  let seen = null;
  for (let waited = 0; waited < 20000 && !seen; waited += 200) {
    const state = await slow.evaluate("[getComputedStyle(document.getElementById('loading')).display, document.querySelector('#bar div').style.width, document.getElementById('status').textContent]");
    if (state && state[0] !== 'none' && parseFloat(state[1]) > 5 && parseFloat(state[1]) < 95) seen = state;
    else await sleep(200);
  }
  if (!seen) throw new Error('no progress bar part way through the download');
  await slow.screenshot('web-download.png');
  await slow.close();
  ok(`while downloading the page shows its progress bar (${seen[1]}, "${seen[2]}")`);
});

// 2. A tap on the title opens the level select.
await step('a tap to the level select', async () => {
  await tab.click(640, 360);
  await tab.until('the level select (screens "_LevelSelect")', () => tab.lastTrace((t) => screensOf(t).includes('_LevelSelect')), 20000);
  await sleep(700);
  await tab.screenshot('web-level-select.png');
  ok('a tap on the title opened the level select');
});

// 2b. A setting changed by keys (SETTINGS, then Left on the focused master volume) is saved.
const masterOf = (t) => Object.values(t.labels || {}).find((v) => /MASTER VOLUME: /.test(v));
let masterVolume = null;
await step('a setting changed', async () => {
  await tab.click(150, 60);  // SETTINGS, top left of the level select
  const before = masterOf(await tab.until('the settings screen', () => tab.lastTrace((t) => masterOf(t)), 10000));
  await sleep(500);  // the screen takes keys once it has settled
  await tab.key('ArrowLeft', 37);
  const after = await tab.until('the master volume stepped down', () => tab.lastTrace((t) => masterOf(t) && masterOf(t) !== before), 10000);
  masterVolume = masterOf(after).replace(/[<>]/g, '').trim();
  await sleep(300);
  await tab.screenshot('web-settings.png');
  let persisted = 0;
  for (let waited = 0; waited < 10000 && !(persisted > 0); waited += 250) {
    persisted = await tab.evaluate('Module.persisted || 0');
    if (!(persisted > 0)) await sleep(250);
  }
  if (!(persisted > 0)) throw new Error('the saved settings never reached IndexedDB');
  await tab.key('Escape', 27);
  ok(`the left key stepped the master volume down ("${before.replace(/[<>]/g, '').trim()}" to "${masterVolume}"), saved to IndexedDB`);
});

// 3. Level 1 ridden to the finish by its stored solution, through the trace.
let finishTime = null;
await step('level 1 by its stored solution', async () => {
  const persistedBefore = 0;
  await tab.navigate(`index.html?edition=${edition}&ride=1&script=solutions/${edition}/Level1.txt&trace=1`);
  await tab.until('the ride under way (screens "_GameScreen1")', () => tab.lastTrace((t) => screensOf(t).includes('_GameScreen1')), 60000);
  await sleep(3000);
  await tab.screenshot('web-ride.png');
  const win = await tab.until('the finish (screens "_WinScreen")', () => tab.lastTrace((t) => screensOf(t).includes('_WinScreen')), 240000);
  finishTime = Object.entries(win.labels || {}).filter(([k]) => /WinScreen/.test(k)).map(([k, v]) => `${k.split('/').at(-1)}: ${v}`).join(', ');
  // The store saves at the finish; the page then copies it to IndexedDB.
  let persisted = 0;
  for (let waited = 0; waited < 20000 && !(persisted > persistedBefore); waited += 250) {
    persisted = await tab.evaluate('Module.persisted || 0');
    if (!(persisted > persistedBefore)) await sleep(250);
  }
  if (!(persisted > 0)) throw new Error('the progress was never written to IndexedDB (Module.persisted is 0)');
  await sleep(1500);
  await tab.screenshot('web-finish.png');
  ok(`level 1 ridden to the finish at game time ${win.time} s (${finishTime}); progress synced ${persisted} time(s)`);
});

// 4. A reload keeps the best time: the store, dumped by the page after loading it from IndexedDB.
await step('a reload keeps the best time', async () => {
  await tab.navigate(`index.html?edition=${edition}&storedump=1&trace=1`);
  const line = await tab.until('the store dump ("store {...}")', () => tab.lines.find((l) => l.startsWith('store ')), 60000);
  const store = JSON.parse(line.slice(6));
  const best = Object.entries(store).filter(([k]) => /^best/i.test(k) || /best/i.test(k));
  if (!best.length) throw new Error('the store after the reload holds no best time: ' + line.slice(0, 300));
  await tab.until('the title after the reload', () => tab.lastTrace((t) => screensOf(t).includes('_MainMenu')), 60000);
  await tab.click(640, 360);
  const levelOneOf = (t) => Object.values(t.labels || {}).find((v) => /^Level 1 - /.test(v));
  const select = await tab.until('the level select after the reload, with its level 1 button',
                                 () => tab.lastTrace((t) => screensOf(t).includes('_LevelSelect') && levelOneOf(t)), 20000);
  const levelOne = levelOneOf(select);
  if (!levelOne || !/\d\d:\d\d/.test(levelOne)) throw new Error('the level select after the reload shows ' + JSON.stringify(levelOne) + ' for level 1, not a time');
  await sleep(700);
  await tab.screenshot('web-after-reload.png');
  if (masterVolume) {
    await tab.click(150, 60);
    const settings = masterOf(await tab.until('the settings screen after the reload', () => tab.lastTrace((t) => masterOf(t)), 10000));
    if (settings.replace(/[<>]/g, '').trim() !== masterVolume)
      throw new Error(`after the reload the settings show "${settings}", not "${masterVolume}"`);
    await tab.key('Escape', 27);
  }
  ok('after a reload the store holds ' + best.map(([k, v]) => `${k} = ${v.value}`).join(', ') + `, the level select shows "${levelOne}"` +
     (masterVolume ? ` and the settings "${masterVolume}"` : ''));
});

// 5. The frame rate at 1280 x 720: the game's own benchmark in the page.
await step('the frame rate', async () => {
  await tab.navigate(`index.html?edition=${edition}&benchmark=1`);
  const fpsLine = await tab.until('the benchmark\'s figure lines', () => tab.lines.find((l) => l.startsWith('figure benchmark_fps')), 300000);
  const fps = Number(fpsLine.split('=')[1].trim().split(' ')[0]);
  log(`figure web_fps_1280x720 = ${fps.toFixed(1)} fps (headless Chromium, WebGL 2 on SwiftShader, the game's benchmark ride)`);
  if (args['native-fps']) {
    const native = Number(args['native-fps']);
    log(`figure web_native_fps_1280x720 = ${native.toFixed(1)} fps (the native release build's benchmark, offscreen on llvmpipe)`);
    log(`ratio web_fps_vs_native = ${(fps / native).toFixed(3)}`);
  }
  ok(`the benchmark ran in the page at ${fps.toFixed(1)} fps`);
});
await tab.close();

// 6. Storage refused (as in a private window): the game plays in memory and says so once.
await step('storage refused', async () => {
  const refused = await Tab.open(devtools, 'no-storage', desktop);
  await refused.send('Page.addScriptToEvaluateOnNewDocument', {
    source: "Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });",
  });
  await refused.navigate('index.html?trace=1');
  await refused.until('the title without storage', () => refused.lastTrace((t) => screensOf(t).includes('_MainMenu')), 60000);
  const notice = await refused.evaluate("getComputedStyle(document.getElementById('notice')).display + ' ' + document.getElementById('notice').textContent");
  if (!notice.startsWith('block')) throw new Error('no notice on the page: ' + notice);
  await sleep(500);
  await refused.screenshot('web-no-storage.png');
  await refused.close();
  ok('with the storage refused the game reached its title, and the page said: ' + notice.slice(6));
});

// 6b. Two tabs: the first keeps progress, the second says it does not.
await step('two tabs', async () => {
  const first = await Tab.open(devtools, 'first-tab', desktop);
  await first.navigate('index.html?trace=1');
  await first.until('the title in the first tab', () => first.lastTrace((t) => screensOf(t).includes('_MainMenu')), 60000);
  const second = await Tab.open(devtools, 'second-tab', desktop);
  await second.navigate('index.html?trace=1');
  await second.until('the title in the second tab', () => second.lastTrace((t) => screensOf(t).includes('_MainMenu')), 60000);
  const noticeOf = (t) => t.evaluate("getComputedStyle(document.getElementById('notice')).display + ' ' + document.getElementById('notice').textContent");
  const one = await noticeOf(first), two = await noticeOf(second);
  const otherTab = await second.evaluate('!!Module.otherTab');
  await second.close();
  await first.close();
  if (one.startsWith('block')) throw new Error('the first tab shows a notice: ' + one);
  if (!two.startsWith('block') || !otherTab) throw new Error('the second tab keeps progress too: ' + two);
  ok('a second tab of the game keeps nothing and says: ' + two.slice(6));
});

// 7. A game pad (the browser's Gamepad API, a pad in its "standard" layout, played by the test):
//    A starts the countdown, the right trigger throttles. Then the tab is hidden, as when the
//    player switches tabs or a phone's screen locks: play pauses; shown again, it stays paused.
await step('a game pad, and the tab hidden and shown', async () => {
  const padTab = await Tab.open(devtools, 'pad', desktop);
  await padTab.send('Page.addScriptToEvaluateOnNewDocument', {
    source: `(() => {
      const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
                    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
      navigator.getGamepads = () => [pad, null, null, null];
      window.testPad = (button, down) => {
        pad.buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
        pad.timestamp += 1;
      };
      let hidden = false;
      Object.defineProperty(document, 'hidden', { get: () => hidden, configurable: true });
      Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible'), configurable: true });
      window.testHide = (on) => { hidden = on; document.dispatchEvent(new Event('visibilitychange')); };
    })();`,
  });
  await padTab.navigate(`index.html?edition=${edition}&ride=1&trace=1`);
  await padTab.until('"Tap To Start"', () => padTab.lastTrace((t) => /tap/i.test(label(t, 'Canvas/LoadScreen/LoadingLabel') || '')), 60000);
  const pressFor = async (button, ms) => {
    await padTab.evaluate(`testPad(${button}, true)`);
    await sleep(ms);
    await padTab.evaluate(`testPad(${button}, false)`);
  };
  await pressFor(0, 150);  // A
  const go = await padTab.until('"GO" after the pad\'s A', () => padTab.lastTrace((t) => screensOf(t).includes('_GameScreen1') && t.vehicle), 30000);
  await padTab.evaluate('testPad(7, true)');  // the right trigger
  await sleep(2500);
  const held = padTab.traces.at(-1);
  await padTab.evaluate('testPad(7, false)');
  const moved = held.vehicle.position[0] - go.vehicle.position[0];
  if (!(moved > 2)) throw new Error(`the right trigger held for 2.5 s moved the vehicle ${moved.toFixed(2)} m`);
  ok(`a game pad: A started the ride, the right trigger drove the vehicle ${moved.toFixed(1)} m forward`);

  await padTab.evaluate('testHide(true)');
  const paused = await padTab.until('play paused in the background ("_PausedScreen", time scale 0)',
                                    () => padTab.lastTrace((t) => screensOf(t).includes('_PausedScreen') && t.timeScale === 0), 10000);
  await padTab.evaluate('testHide(false)');
  await sleep(1000);
  const back = padTab.traces.at(-1);
  if (!(screensOf(back).includes('_PausedScreen') && back.timeScale === 0 && back.frame > paused.frame))
    throw new Error('after the tab came back the game is not paused: ' + JSON.stringify(screensOf(back)));
  await padTab.screenshot('web-back-from-background.png');
  await padTab.close();
  ok('hiding the tab paused the ride; shown again, it stays paused until the player resumes');
});

// 8. A phone: 2400 x 1080 pixels (800 x 360 at a pixel ratio of 3), touch only; GAS held by a
//    finger drives the vehicle forward.
const phone = await Tab.open(devtools, 'phone', { width: 800, height: 360, deviceScaleFactor: 3, mobile: true });
await step('a ride on a phone with GAS held', async () => {
  await phone.navigate(`index.html?edition=${edition}&ride=1&trace=1`);
  await phone.until('"Tap To Start"', () => phone.lastTrace((t) => /tap/i.test(label(t, 'Canvas/LoadScreen/LoadingLabel') || '')), 60000);
  await phone.touch('touchStart', 400, 180);
  await sleep(80);
  await phone.touch('touchEnd', 400, 180);
  const go = await phone.until('"GO" (screens "_GameScreen1")', () => phone.lastTrace((t) => screensOf(t).includes('_GameScreen1') && t.vehicle), 30000);
  // GAS: the Accelerate button, 120 canvas units in from the lower right corner; the canvas is
  // 1280 x 720 units scaled by min(2400 / 1280, 1080 / 720) = 1.5, so its centre is at pixel
  // (2220, 900): (740, 300) in the page's units.
  const start = go.vehicle.position;
  await phone.touch('touchStart', 740, 300);
  await sleep(2500);
  await phone.screenshot('web-phone-gas.png');
  const held = phone.traces.at(-1);
  await phone.touch('touchEnd', 740, 300);
  const moved = held.vehicle.position[0] - start[0];
  const speed = held.vehicle.velocity[0];
  if (!(moved > 2 && speed > 1)) throw new Error(`GAS held for 2.5 s moved the vehicle ${moved.toFixed(2)} m at ${speed.toFixed(2)} m/s`);
  ok(`GAS held by a finger on a 2400 x 1080 screen: the vehicle went ${moved.toFixed(1)} m forward, at ${speed.toFixed(1)} m/s`);
  // Turned upright, the page asks for landscape.
  await phone.send('Emulation.setDeviceMetricsOverride',
                   { width: 360, height: 800, deviceScaleFactor: 3, mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
  await sleep(500);
  const hint = await phone.evaluate("getComputedStyle(document.getElementById('rotate')).display + ' ' + document.getElementById('rotate').textContent");
  if (!hint.startsWith('flex')) throw new Error('held upright, the phone shows no hint to turn it: ' + hint);
  await phone.screenshot('web-phone-upright.png');
  ok('held upright, the phone is asked: ' + hint.slice(5));
});
await phone.close();

devtools.close();
log(failures ? `web-test: ${failures} step(s) failed` : 'web-test: every step passed');
process.exit(failures);
