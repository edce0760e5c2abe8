// Figures of the web page in Debian's Chromium (not a test: the numbers
// move with the machine's load).
//
//   node bench/web_page.mjs speed [RUNS]    the virtual-clock trace of the default
//                                           keys inside the page, as a multiple of
//                                           real time (the page's own summary line)
//   node bench/web_page.mjs cpu [--headed]  the host CPU (user+sys, from /proc) of all
//                                           the browser's processes over the default
//                                           real-time run, 960x720
//   node bench/web_page.mjs floor           the same browser over 38 s of a blank
//                                           page, and of a page that only asks for
//                                           every display refresh and does nothing
//   node bench/web_page.mjs pace [RUNS]     the demo's pace seen from outside: a key
//                                           6 s into the plasma, then the seconds to
//                                           the black screen before the fire, by
//                                           screenshots every ~0.1 s, on the page and
//                                           on the native window (Xvfb, xdotool,
//                                           import) in turn; and how many frames the
//                                           page's real-time frames fell behind the
//                                           virtual run's meanwhile
//   node bench/web_page.mjs compare [RUNS]  cpu, floor and the native window
//                                           (bench/window_cpu.sh, 960x720) in turn
//
// The browser is started, left on a blank page for 5 s, and measured from
// the moment it is sent to the page: what it spends starting up (its own
// pages among them) belongs to no page. The keys go in as in the native
// window's figure, at the host times of frames 700 and 2600, counted on
// the page's clock from the switch to mode 13h (`pageShownAt`; the page
// stays visible, so no hidden time is left out): a key for frame n enters
// the buffer at the hand-over of frame n-1, (412 + 449 (n-1)) CRT lines
// after that switch.
// --headed: a browser window on $DISPLAY (e.g. Xvfb) instead of headless.
//
// Run from the repository root after `make web` and `make test` (which
// installs the driver in tests/web/node_modules); compare also needs
// `make bench-window`'s tools and build/release/bin/vgademo.
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const root = resolve(new URL('..', import.meta.url).pathname);
const { chromium } = await import(pathToFileURL(`${root}/tests/web/node_modules/playwright-core/index.mjs`).href);
const pageUrl = pathToFileURL(`${root}/build/web/vgademo.html`).href;
const [mode = 'speed', arg] = process.argv.slice(2);
const headed = arg === '--headed';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const launch = () => chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: !headed,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});

// --- CPU of the browser's processes ------------------------------------------------
const ticksPerSecond = 100;  // USER_HZ on Linux

// The browser is this script's child; everything below it is the browser's.
function browserTree() {
  const parent = new Map();
  for (const p of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      parent.set(p, stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch (e) {}  // gone meanwhile
  }
  const out = new Set([String(process.pid)]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [p, pp] of parent) if (!out.has(p) && out.has(pp)) out.add(p), (grew = true);
  }
  out.delete(String(process.pid));
  return out;
}

// user+sys ticks of each process, with what its reaped children used.
function cpuTicks() {
  const ticks = new Map();
  for (const p of browserTree()) {
    try {
      const f = readFileSync(`/proc/${p}/stat`, 'utf8');
      const v = f.slice(f.lastIndexOf(')') + 2).split(' ').map(Number);
      ticks.set(p, v[11] + v[12] + v[13] + v[14]);  // utime stime cutime cstime
    } catch (e) {}
  }
  return ticks;
}

// What the browser used between two readings, in all and by process type.
function used(before, after, wall) {
  let all = 0;
  const parts = [];
  for (const [p, t] of after) {
    const d = t - (before.get(p) || 0);
    all += d;
    let type = 'browser';
    try {
      type = (readFileSync(`/proc/${p}/cmdline`, 'utf8').match(/--type=([\w-]+)/) || [0, 'browser'])[1];
    } catch (e) {}
    if (d >= 5) parts.push(`${type} ${(d / ticksPerSecond).toFixed(2)}`);
  }
  const seconds = all / ticksPerSecond;
  return `${seconds.toFixed(2)} s user+sys in ${wall.toFixed(1)} s (${((100 * seconds) / wall).toFixed(1)}% of one core); ` +
         `by process: ${parts.join(', ')}`;
}

// A settled browser on a blank page of the given size.
async function settledPage(browser) {
  const context = await browser.newContext({ viewport: { width: 960, height: 720 } });
  const page = await context.newPage();
  await page.goto('about:blank');
  await sleep(5000);
  return page;
}

// Host seconds from the switch to mode 13h to the hand-over of frame n-1.
const keyAt = (n) => ((412 + 449 * (n - 1)) * 32000) / 1007 / 1e6;

async function pageRun() {
  const browser = await launch();
  const page = await settledPage(browser);
  const before = cpuTicks();
  const t0 = Date.now();
  await page.goto(pageUrl);
  await page.waitForFunction(() => typeof pageShownAt !== "undefined" && pageShownAt !== null, null, { timeout: 30000 });
  for (const n of [700, 2600]) {
    const [now, shown] = await page.evaluate(() => [performance.now(), pageShownAt]);
    await sleep(shown + 1000 * keyAt(n) - now);
    await page.keyboard.press('Space');
  }
  await page.locator('#again').waitFor({ state: 'visible', timeout: 30000 });
  const line = `page ${headed ? 'headed' : 'headless'}, 960x720: ${used(before, cpuTicks(), (Date.now() - t0) / 1000)}`;
  await browser.close();
  return line;
}

async function floorRuns() {
  const lines = [];
  const browser = await launch();
  const page = await settledPage(browser);
  for (const [name, script] of [
    ['blank page', ''],
    ['a page asking for every refresh', 'function f() { requestAnimationFrame(f); } requestAnimationFrame(f);'],
  ]) {
    const before = cpuTicks();
    const t0 = Date.now();
    await page.setContent(`<!doctype html><body style="background:#000"><script>${script}</script>`);
    await sleep(38000);
    lines.push(`floor, ${name}: ${used(before, cpuTicks(), (Date.now() - t0) / 1000)}`);
  }
  await browser.close();
  return lines;
}

// --- The demo's pace ------------------------------------------------------------------
const { decodePng } = await import(pathToFileURL(`${root}/tests/web/png.mjs`).href);
const { sceneOf } = await import(pathToFileURL(`${root}/tests/web/scenes.mjs`).href);

// Seconds from the key to the first black screen after the pictures, with
// shoot() a screenshot as PNG; at most 30 s.
async function toBlack(shoot) {
  const t0 = Date.now();
  let pictures = false;
  while (Date.now() - t0 < 30000) {
    const s = sceneOf(decodePng(await shoot())).scene;
    if (s === 'pictures') pictures = true;
    else if (s === 'black' && pictures) return (Date.now() - t0) / 1000;
  }
  return NaN;
}

async function pagePace() {
  const browser = await launch();
  const context = await browser.newContext({ viewport: { width: 960, height: 720 } });
  await context.addInitScript('window.pageRecordFrames = 100000;');
  const page = await context.newPage();
  await page.goto(pageUrl);
  await page.waitForFunction(() => typeof pageShownAt !== 'undefined' && pageShownAt !== null, null, { timeout: 30000 });
  await sleep(6000);
  const recorded = (await page.evaluate(() => pageRecorded())).split('\n').filter(Boolean);
  await page.keyboard.press('Space');
  const seconds = await toBlack(() => page.screenshot());
  await browser.close();
  const want = spawnSync(`${root}/build/release/bin/vgademo-capture`, ['--trace', '-', '--keys', ''],
                         { cwd: `${root}/assets`, encoding: 'utf8', maxBuffer: 1 << 28 }).stdout.split('\n');
  const look = (line) => line.split('\t').slice(2, 4).join();
  const last = recorded.length - 1;
  let behind = null;
  for (let d = 0; d < 300 && behind === null && last - d > 0; d++) if (look(want[last - d]) === look(recorded[last])) behind = d;
  return `page: ${seconds.toFixed(2)} s from the key to the black screen; its ${last} real-time frames before the key ` +
         `${behind} behind the virtual run's at the last`;
}

function nativePace() {
  const script = `
    set -u
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$T/d" 2>/dev/null & x=$!
    for i in $(seq 50); do grep -q '[0-9]' "$T/d" 2>/dev/null && break; sleep 0.1; done
    export DISPLAY=":$(tr -dc 0-9 <"$T/d")"
    (cd assets && exec ../build/release/bin/vgademo) & v=$!
    for i in $(seq 100); do w=$(xdotool search --onlyvisible --name '^vgademo( - .*)?$' 2>/dev/null | head -1); [ -n "$w" ] && break; sleep 0.1; done
    echo "$w" > "$T/w"; echo "$DISPLAY" > "$T/display"; echo "$x $v" > "$T/pids"`;
  const T = spawnSync('mktemp', ['-d'], { encoding: 'utf8' }).stdout.trim();
  spawnSync('bash', ['-c', script], { cwd: root, env: { ...process.env, T }, stdio: 'ignore', timeout: 30000 });
  return T;
}

async function windowPace() {
  const T = nativePace();
  const [win, display, pids] = ['w', 'display', 'pids'].map((f) => readFileSync(`${T}/${f}`, 'utf8').trim());
  const env = { ...process.env, DISPLAY: display };
  const stop = () => {
    for (const pid of pids.split(' ').reverse()) spawnSync('kill', [pid]);
    spawnSync('rm', ['-rf', T]);
  };
  process.once('exit', stop);
  await sleep(6000);
  spawnSync('xdotool', ['key', '--window', win, 'space'], { env, timeout: 10000 });
  const seconds = await toBlack(async () => {
    const r = spawnSync('import', ['-silent', '-window', win, 'png24:-'], { env, timeout: 10000, maxBuffer: 1 << 26 });
    if (r.status !== 0) throw new Error(`import on ${display} window ${win}: status ${r.status} ${r.stderr}`);
    return r.stdout;
  });
  process.removeListener('exit', stop);
  stop();
  return `native window: ${seconds.toFixed(2)} s from the key to the black screen`;
}

if (mode === 'pace') {
  for (let i = 0; i < Number(arg || 3); i++) {
    console.log(await pagePace());
    console.log(await windowPace());
  }
} else if (mode === 'speed') {
  const browser = await launch();
  const runs = Number(arg || 5);
  for (let i = 0; i < runs; i++) {
    const page = await browser.newPage();
    let summary = '';
    page.on('console', (m) => {
      if (/real time/.test(m.text())) summary = m.text();
    });
    await page.goto(`${pageUrl}#trace`);
    await page.waitForFunction(() => document.title.startsWith('trace '), null, { timeout: 120000 });
    console.log(summary);
    await page.close();
  }
  await browser.close();
} else if (mode === 'cpu') {
  console.log(await pageRun());
} else if (mode === 'floor') {
  for (const line of await floorRuns()) console.log(line);
} else if (mode === 'compare') {
  const runs = Number(arg || 3);
  for (let i = 0; i < runs; i++) {
    console.log(await pageRun());
    for (const line of await floorRuns()) console.log(line);
    const native = spawnSync('bash', ['bench/window_cpu.sh', 'build/release/bin', '1', '960x720'],
                             { cwd: root, encoding: 'utf8' });
    process.stdout.write(`native: ${native.stdout}${native.stderr}`);
  }
} else {
  console.error('usage: node bench/web_page.mjs speed [RUNS] | cpu [--headed] | floor | pace [RUNS] | compare [RUNS]');
  process.exitCode = 2;
}
