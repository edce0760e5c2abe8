// The web page in headless Chromium, opened from disk as a person opens it.
//
//   node tests/web/web_test.mjs PAGE CAPTURE ASSETS
//
// PAGE is build/web/vgademo.html, CAPTURE the native vgademo-capture, run
// in ASSETS for the reference traces. Checks: the page's virtual-clock
// traces equal the native ones row for row (default keys, a schedule with
// keys in every scene, no keys at all up to the frame limit; from disk, from
// a web server and from the browser's plain command line, whose screenshot
// shows the plasma too); bad fragments give "trace error"; the page says
// what it is (title, description, icon, the canvas's label, words without
// JavaScript, a hint at the start in words for a keyboard and mouse, lying
// in the bars beside the picture in five page shapes, never over the
// picture's message, with the controls it names in sight); in
// real time the plasma fills a 4:3
// area between black bars in two window shapes; a modifier key, Alt+Enter
// and the controls are no key for the demo (Alt+Enter and the full-screen
// control switch full screen); a click on the picture is a key, a double
// click two keys and no full screen, a click on the hint none; a hidden
// page pauses; the Pause key pauses until the next key
// (not Shift, not Alt+Enter, which switches full screen), which the demo
// never gets, and a click or Pause plays on too; the real-time frames are
// the virtual run's and fall no further behind it as the demo plays (the
// demo keeps its time); the program sleeps until display refreshes, on
// timers while the speaker sounds; a key
// moves on to the pictures and a second key where the native demo is in the
// fire ends it, and the page offers to play again, which runs it anew in
// the same page (no reload), its frames the virtual run's again;
// a Space just after the end screen shows is no Play again, which takes the
// focus once the keyboard is quiet; a modifier first opens no sound device;
// in full screen the pointer hides at rest; paused, Tab goes through the
// controls, and playing it is the program's;
// a worker that never gets a display refresh still plays; on
// a phone a tap, a long press or a swipe is a key, two taps are no full
// screen, the hint speaks of taps and buttons and goes after a few seconds,
// a tap on a hidden control or in the bars only shows the controls, a tap
// ends a pause and is no key, and held upright the page says to turn it;
// a program (keyprobe) reads the page's keys as make and break codes (Up
// as 0 then 72, Ctrl+C as 3, Shift+F1 as 0 then 84, a held Left, its
// repeat and release, a release at a lost focus, Pause and Alt+Enter at no
// level), its mouse from the pointer and from a finger, and the tick, and
// the page hides its pointer over the picture while the program shows its
// own; the fragment's events and an input file opened on the page give the
// capture tool's trace of the same events; a session played on the page
// and saved with its record control replays in the native capture tool
// with every frame's CRCs equal to the page's, and that record dropped on
// the page plays back in real time (the probe reads its keys again);
// nothing is logged as an error (nor the AudioContext's warning) and no
// request leaves the page.
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

import { decodePng } from './png.mjs';
import { sceneOf } from './scenes.mjs';

if (process.argv.length !== 5) {
  console.error('usage: node web_test.mjs PAGE CAPTURE ASSETS');
  process.exit(2);
}
const [pagePath, capture, assets] = process.argv.slice(2).map((p) => resolve(p));
const pageUrl = pathToFileURL(pagePath).href;
// A program that stops touching the PC after ten frames (tests/programs/stuck.cpp).
const stuckUrl = pathToFileURL(join(dirname(pagePath), 'stuck.html')).href;
// A program that prints what it reads from the keyboard, the mouse and the
// tick (tests/programs/keyprobe.cpp), and its capture tool beside CAPTURE.
const probeUrl = pathToFileURL(join(dirname(pagePath), 'keyprobe.html')).href;
const probeCapture = join(dirname(capture), 'keyprobe-capture');

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) {
    passed++;
    console.log(`ok: ${name}`);
  } else {
    failed++;
    console.log(`FAIL: ${name}${detail ? ': ' + detail : ''}`);
  }
  return ok;
}

// --- The browser: Debian's Chromium, nothing downloaded, nothing let out ------------
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
const consoleErrors = [];
const foreignRequests = [];
let ownRequests = 0;
let server = null;
const isOwn = (url) => {
  const base = url.split('#')[0];
  return base === pageUrl || base === stuckUrl || base === probeUrl || (server && base === server.url);
};
// Every context refuses what is not the page and watches its console.
// The worker's script is a blob: URL made from the page's own text: Chromium
// serves it from memory and never pauses it for the route, so it is no
// request here (unrouted, the driver would report it as one).
async function newContext(options) {
  const c = await browser.newContext(options);
  c.on('request', (r) => {
    if (isOwn(r.url())) ownRequests++;
    else foreignRequests.push(r.url());
  });
  await c.route('**/*', (route) => (isOwn(route.request().url()) ? route.continue() : route.abort()));
  c.on('page', (page) => {
    // A sound device opened too early is a warning, not an error: it counts here.
    page.on('console', (m) => {
      if (m.type() === 'error' || /AudioContext/.test(m.text())) consoleErrors.push(m.text());
    });
    page.on('pageerror', (e) => consoleErrors.push(String(e)));
  });
  return c;
}
const context = await newContext({ viewport: { width: 1000, height: 600 } });

// --- Traces on the virtual clock ------------------------------------------------------
function nativeTrace(keys) {
  const args = ['--trace', '-'];
  if (keys !== null) args.push('--keys', keys);
  const r = spawnSync(capture, args, { cwd: assets, encoding: 'utf8', maxBuffer: 1 << 28 });
  if (r.status !== 0) throw new Error(`${capture} ${args.join(' ')}: status ${r.status}: ${r.stderr}`);
  return r.stdout;
}

async function pageTrace(url) {
  const page = await context.newPage();
  try {
    await page.goto(url);
    await page.waitForFunction(() => document.title.startsWith('trace '), null, { timeout: 180000 });
    return { title: await page.title(), text: await page.textContent('#trace') };
  } finally {
    await page.close();
  }
}

function firstDifference(a, b) {
  const x = a.split('\n'), y = b.split('\n');
  for (let i = 0; i < Math.max(x.length, y.length); i++)
    if (x[i] !== y[i]) return `row ${i}: page '${x[i]}' native '${y[i]}'`;
  return '';
}

async function compareTrace(name, fragment, keys, base = pageUrl) {
  const want = nativeTrace(keys);
  const got = await pageTrace(base + fragment);
  check(`${name}: title`, got.title === 'trace done', got.title);
  check(`${name}: ${want.split('\n').length - 2} frames as the native trace`, got.text === want,
        firstDifference(got.text, want));
}

// Keys during a scroll of the plasma's message (two at once), during the
// pictures, during the fire's fade-in (flushed) and while the fire burns.
const schedule = '300,300,1000,1280,1500';
await compareTrace('default keys', '#trace', null);
await compareTrace(`keys ${schedule}`, `#trace=${schedule}`, schedule);
// No key: the plasma never ends, the run stops at the frame limit.
await compareTrace('no keys, up to the frame limit', '#trace=', '');

for (const bad of ['#trace=1,x', '#trace=,', '#trace=-5', '#trace=1%2C%2C2', '#tracex', '#trace=%E0%A4%A',
                   '#trace=700%00x', '#trace%00=x']) {
  const got = await pageTrace(pageUrl + bad);
  check(`bad fragment ${bad}: trace error`, got.title === 'trace error' && /^bad fragment '#trace/.test(got.text),
        `${got.title}: ${got.text.slice(0, 120)}`);
}

// From a web server: the same page, one request.
server = await new Promise((resolve) => {
  const html = readFileSync(pagePath);
  const s = createServer((req, res) => {
    if (req.url === '/vgademo.html') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(html);
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  s.listen(0, '127.0.0.1', () => {
    s.url = `http://127.0.0.1:${s.address().port}/vgademo.html`;
    resolve(s);
  });
});
await compareTrace(`from a web server, keys ${schedule}`, `#trace=${schedule}`, schedule, server.url);

// --- The browser's plain command line ------------------------------------------------
// What a script gets from `chromium --headless` with no driver: the DOM once
// the virtual clock's budget is spent, or a screenshot then. The browser's
// virtual time waits only for the page's own thread.
const tmpDir = spawnSync('mktemp', ['-d'], { encoding: 'utf8' }).stdout.trim();
function commandLine(args, url) {
  const r = spawnSync('timeout', ['180', '/usr/bin/chromium', '--headless', '--disable-gpu', '--no-first-run',
                                  `--user-data-dir=${tmpDir}/profile`, ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
                                  ...args, url], { encoding: 'utf8', maxBuffer: 1 << 28 });
  return r;
}
{
  const r = commandLine(['--dump-dom', '--virtual-time-budget=600000'], pageUrl + '#trace');
  const title = (r.stdout.match(/<title>([^<]*)<\/title>/) || [0, ''])[1];
  const text = (r.stdout.match(/<pre id="trace"[^>]*>([^<]*)<\/pre>/) || [0, ''])[1];
  check('command line --dump-dom #trace: title', title === 'trace done', `status ${r.status}, title '${title}'`);
  const want = nativeTrace(null);
  check('command line --dump-dom #trace: the native trace', text === want, firstDifference(text, want));
}
{
  const file = `${tmpDir}/shot.png`;
  const r = commandLine([`--screenshot=${file}`, '--window-size=800,600', '--virtual-time-budget=4000'], pageUrl);
  let s = { scene: 'none' };
  try {
    s = sceneOf(decodePng(readFileSync(file)));
  } catch (e) {
    s.error = `status ${r.status}: ${e.message}`;
  }
  check('command line --screenshot after 4 s of virtual time: the plasma', s.scene === 'plasma', JSON.stringify(s));
}
spawnSync('rm', ['-rf', tmpDir]);

// --- Real time ----------------------------------------------------------------------------
// A native plasma frame tells where the plasma lies on the 320x200 screen.
function nativeFrame(n) {
  const dir = spawnSync('mktemp', ['-d'], { encoding: 'utf8' }).stdout.trim();
  const r = spawnSync(capture, ['--png', dir, '--frames', `${n}:${n}`, '--max-frames', `${n + 1}`],
                      { cwd: assets, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${capture} --png: ${r.stderr}`);
  const png = decodePng(readFileSync(`${dir}/frame-${String(n).padStart(6, '0')}.png`));
  spawnSync('rm', ['-rf', dir]);
  return png;
}

// The classifier, on the capture tool's frames of each scene, first.
for (const [n, scene] of [[300, 'plasma'], [1300, 'pictures'], [2400, 'fire']]) {
  const s = sceneOf(nativeFrame(n));
  check(`native frame ${n} is seen as ${scene}`, s.scene === scene, JSON.stringify(s));
}

// The first and last non-black pixel along a row or a column (a column
// down to the fraction `down` of the height: the message scrolls below the
// plasma).
function extent(img, fixed, alongX, down = 1) {
  const { width, height, rgba } = img;
  let first = -1, last = -1;
  const size = alongX ? width : Math.floor(height * down);
  for (let i = 0; i < size; i++) {
    const p = 4 * (alongX ? fixed * width + i : i * width + fixed);
    if (Math.max(rgba[p], rgba[p + 1], rgba[p + 2]) >= 40) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return [first, last];
}

function crop(img, x0, y0, w, h) {
  const rgba = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++)
    img.rgba.copy(rgba, y * w * 4, ((y0 + y) * img.width + x0) * 4, ((y0 + y) * img.width + x0 + w) * 4);
  return { width: w, height: h, rgba };
}

function allBlack(img) {
  for (let i = 0; i < img.width * img.height; i++)
    if (img.rgba[4 * i] | img.rgba[4 * i + 1] | img.rgba[4 * i + 2]) return false;
  return true;
}

// The 4:3 area of a w x h page, as the window front end lays it out.
function areaOf(w, h) {
  let aw = w, ah = h;
  if (3 * w >= 4 * h) aw = Math.floor((4 * h + 1) / 3);
  else ah = Math.floor((3 * w + 2) / 4);
  return { x: Math.floor((w - aw) / 2), y: Math.floor((h - ah) / 2), w: aw, h: ah };
}

const shot = async (page) => decodePng(await page.screenshot({ scale: 'css' }));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitForScene(page, scene, seconds) {
  const area = areaOf(page.viewportSize().width, page.viewportSize().height);
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    const img = await shot(page);
    last = sceneOf(crop(img, area.x, area.y, area.w, area.h));
    if (last.scene === scene) return img;
    await sleep(200);
  }
  check(`${scene} within ${seconds} s`, false, `last seen ${JSON.stringify(last)}`);
  return null;
}

// The plasma's edges on the screen: where the picture's middle row and
// middle column enter and leave it, mapped into the page's 4:3 area.
const plasma = nativeFrame(300);
const rowSpan = extent(plasma, 100, true), colSpan = extent(plasma, 160, false, 0.8);

function checkLayout(name, img, w, h) {
  const a = areaOf(w, h);
  const bars = a.x > 0 ? [crop(img, 0, 0, a.x, h), crop(img, a.x + a.w, 0, w - a.x - a.w, h)]
                       : [crop(img, 0, 0, w, a.y), crop(img, 0, a.y + a.h, w, h - a.y - a.h)];
  check(`${name}: ${a.x > 0 ? 'left and right' : 'top and bottom'} bars black`,
        bars.every((b) => b.width > 0 && b.height > 0 && allBlack(b)));
  const inArea = crop(img, a.x, a.y, a.w, a.h);
  const s = sceneOf(inArea);
  check(`${name}: the ${a.w}x${a.h} area shows the plasma`, s.scene === 'plasma', JSON.stringify(s));
  // 320 columns across the area's width, 200 rows down its height (4:3).
  const sx = a.w / 320, sy = a.h / 200;
  const wantRow = [rowSpan[0] * sx, (rowSpan[1] + 1) * sx - 1], wantCol = [colSpan[0] * sy, (colSpan[1] + 1) * sy - 1];
  const gotRow = extent(inArea, Math.floor(100.5 * sy), true), gotCol = extent(inArea, Math.floor(160.5 * sx), false, 0.8);
  const near = (got, want) => Math.abs(got[0] - want[0]) <= 2 && Math.abs(got[1] - want[1]) <= 2;
  check(`${name}: the plasma's edges where a 4:3 picture puts them`, near(gotRow, wantRow) && near(gotCol, wantCol),
        `row ${gotRow} want ${wantRow.map(Math.round)}, column ${gotCol} want ${wantCol.map(Math.round)}`);
}

// The picture's 4:3 area of a page, as raw pixels: what the demo shows,
// without the hint or the controls that may lie over the bars.
async function areaShot(page) {
  const { width, height } = page.viewportSize();
  const a = areaOf(width, height);
  return crop(await shot(page), a.x, a.y, a.w, a.h).rgba;
}

// Where the hint lies and what it names. It may lie only in the black bars
// beside the picture, or, on a page with no bars, clear of the rows of the
// plasma's message (160..192); while it names the pause control (❚❚), the
// controls are in sight. '' when all holds, else what does not.
async function hintFault(page) {
  const got = await page.evaluate(() => {
    const h = document.getElementById('hint'), c = document.getElementById('controls');
    return { shown: !h.hidden, text: h.hidden ? '' : h.innerText, r: h.getBoundingClientRect().toJSON(),
             controls: !c.hidden && getComputedStyle(c).visibility === 'visible', w: innerWidth, h: innerHeight };
  });
  if (!got.shown) return `${got.w}x${got.h}: no hint`;
  const a = areaOf(got.w, got.h), r = got.r;
  const over = (x0, y0, x1, y1) => r.left < x1 - 1 && r.right > x0 + 1 && r.top < y1 - 1 && r.bottom > y0 + 1;
  const bars = a.x > 1 || a.y > 1;
  const covers = bars ? over(a.x, a.y, a.x + a.w, a.y + a.h)
                      : over(a.x, a.y + (160 * a.h) / 200, a.x + a.w, a.y + (193 * a.h) / 200);
  if (covers) return `${got.w}x${got.h}: the hint ${JSON.stringify(r)} covers ${bars ? 'the picture' : 'the message'}`;
  if (/\u275a\u275a/.test(got.text) && !got.controls) return `${got.w}x${got.h}: the hint names \u275a\u275a out of sight`;
  return '';
}

// The real-time frames are kept as trace lines from the start (up to the
// first key the PC gets), to be laid beside the virtual run's.
const recordFrames = 1200;
await context.addInitScript(`window.pageRecordFrames = ${recordFrames};`);
const page = await context.newPage();
await page.goto(pageUrl);
let img = await waitForScene(page, 'plasma', 15);

// What a first-time visitor, a search engine or a shared link is told.
{
  const about = await page.evaluate(() => ({
    title: document.title,
    description: document.querySelector('meta[name=description]')?.content || '',
    ogTitle: document.querySelector('meta[property="og:title"]')?.content || '',
    icon: document.querySelector('link[rel=icon]')?.href || '',
    label: document.getElementById('screen').getAttribute('aria-label') || '',
    noscript: document.querySelector('noscript')?.textContent || '',
    hint: document.getElementById('hint').hidden ? '' : document.getElementById('hint').innerText,
  }));
  check('the page says what it is: title, description, icon, the canvas\'s label, words without JavaScript',
        about.title === 'vgademo' && about.ogTitle === 'vgademo' && about.description.length > 40 &&
        /^data:image\/svg\+xml,%3Csvg/.test(about.icon) && about.label.includes(about.description) &&
        about.noscript.includes('JavaScript') && about.noscript.includes(about.description),
        JSON.stringify(about).slice(0, 400));
  check('the hint is shown at the start and says, for a keyboard and mouse, how to move on, pause, play on and go full screen',
        /A key moves on/.test(about.hint) && /Pause: the Pause key/.test(about.hint) &&
        /any key or a click plays on/.test(about.hint) && /Alt\+Enter/.test(about.hint) &&
        /A click on the picture is a key/.test(about.hint) && !/tap|double click/.test(about.hint),
        about.hint);
  const fault = await hintFault(page);
  check('at the start the hint lies beside the picture and the \u275a\u275a it names is in sight (no pointer moved)',
        fault === '', fault);
  let gone = false;
  try {
    await page.waitForFunction(() => document.getElementById('hint').hidden, null, { timeout: 10000 });
    await page.waitForFunction(() => document.getElementById('controls').hidden, null, { timeout: 3000 });
    gone = true;
  } catch (e) {}
  check('the hint goes after a few seconds, and the controls it named with it', gone);
}
img = await waitForScene(page, 'plasma', 5);
if (img) checkLayout('1000x600', img, 1000, 600);
await page.setViewportSize({ width: 600, height: 700 });
await sleep(300);
img = await waitForScene(page, 'plasma', 5);
if (img) checkLayout('600x700', img, 600, 700);

// Neither a modifier alone, nor Alt+Enter, nor a click on the controls is
// a key for the demo: a key would end the plasma within a second and a
// half (and the frames recorded show every key the PC got, see below).
await page.keyboard.press('Shift');
await page.keyboard.press('Control');
// The switch takes effect asynchronously: wait for the state wanted.
async function isFullscreen(page, want) {
  try {
    await page.waitForFunction((w) => (document.fullscreenElement !== null) === w, want, { timeout: 3000 });
  } catch (e) {}
  return page.evaluate(() => document.fullscreenElement !== null);
}
// The controls show while the pointer moves.
async function clickControl(page, id) {
  await page.mouse.move(20, 20);
  await page.mouse.move(30, 30);
  await page.click(id, { timeout: 3000 });
}
const fullscreen = [];
for (const [toggle, want] of [['Alt+Enter', true], ['Alt+Enter', false], ['#full', true], ['#full', false]]) {
  if (toggle === '#full') await clickControl(page, toggle);
  else await page.keyboard.press(toggle);
  fullscreen.push(await isFullscreen(page, want));
}
const pauseControl = [];
for (let i = 0; i < 2; i++) {
  await clickControl(page, '#pause');
  pauseControl.push(await page.title());
}
await sleep(2500);
img = await shot(page);
{
  const a = areaOf(600, 700);
  const s = sceneOf(crop(img, a.x, a.y, a.w, a.h));
  check('Shift, Control, Alt+Enter and the controls leave the plasma playing', s.scene === 'plasma', JSON.stringify(s));
}
check('Alt+Enter and the full-screen control switch full screen on and off',
      fullscreen.join() === 'true,false,true,false', fullscreen.join());
check('the pause control pauses and plays on', pauseControl.join() === 'vgademo (paused),vgademo', pauseControl.join());

// A hidden page pauses the PC: the plasma's palette, which turns at every
// frame, stands still until the page is shown again.
await page.evaluate(() => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
  document.dispatchEvent(new Event('visibilitychange'));
});
await sleep(500);
const hiddenA = await areaShot(page);
await sleep(1500);
const hiddenB = await areaShot(page);
check('hidden: the picture stands still', hiddenA.equals(hiddenB));
await page.evaluate(() => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
  document.dispatchEvent(new Event('visibilitychange'));
});
await sleep(500);
check('shown again: the plasma moves on', !(await areaShot(page)).equals(hiddenB));

// The Pause key pauses as a hidden page does and says so, with how to play
// on; a modifier alone and Alt+Enter (full screen) leave it paused. The
// next key plays on and is swallowed: a space given to the demo would end
// the plasma within a second and a half.
const pauseWords = () => page.evaluate(() => ({
  title: document.title,
  hint: document.getElementById('hint').hidden ? '' : document.getElementById('hint').innerText,
  label: document.getElementById('pause').getAttribute('aria-label'),
}));
const playingWords = await pauseWords();
await page.keyboard.press('Pause');
await sleep(500);
const pausedA = await areaShot(page);
const paused = await pauseWords();
await page.keyboard.press('Shift');
const pausedFullscreen = [];
for (const want of [true, false]) {
  await page.keyboard.press('Alt+Enter');
  pausedFullscreen.push(await isFullscreen(page, want));
}
await sleep(1000);
const pausedB = await areaShot(page);
const stillPaused = await page.title();
check('Pause: the picture stands still, the title and the hint say so and how to play on',
      pausedA.equals(pausedB) && paused.title === 'vgademo (paused)' &&
      /^Paused: any key or a click plays on/.test(paused.hint) && paused.label === 'Play' &&
      playingWords.label === 'Pause (then any key or a click plays on)',
      JSON.stringify([playingWords.label, paused]));
check('paused: Shift is no key, and Alt+Enter switches full screen and leaves it paused',
      stillPaused === 'vgademo (paused)' && pausedFullscreen.join() === 'true,false',
      `${stillPaused}, full screen ${pausedFullscreen.join()}`);
await page.keyboard.press('Space');
await sleep(2500);
{
  const moved = !(await areaShot(page)).equals(pausedB);
  const title = await page.title();
  img = await shot(page);
  const a = areaOf(600, 700);
  const s = sceneOf(crop(img, a.x, a.y, a.w, a.h));
  check('a key after Pause plays on, and the demo never got it',
        moved && title === 'vgademo' && s.scene === 'plasma', `${title} ${JSON.stringify(s)}`);
}
// A click on the picture plays on too, and so does Pause itself.
{
  const seen = [];
  for (const [how, resume] of [['a click', () => page.mouse.click(300, 350)], ['Pause', () => page.keyboard.press('Pause')]]) {
    await page.keyboard.press('Pause');
    await sleep(200);
    const before = await page.title();
    await resume();
    await sleep(200);
    seen.push(`${how}: '${before}' then '${await page.title()}'`);
  }
  check('a click on the picture or Pause plays on as well', seen.every((r) => /'vgademo \(paused\)' then 'vgademo'$/.test(r)),
        seen.join(', '));
}

// While the plasma plays the program is woken at display refreshes; while
// the speaker sounds (and for a second after it stops) it sleeps on timers,
// so that tones start and end between refreshes. The program is asleep
// nearly all the time, so a few looks at the sleeper in the worker tell
// which it is. (The demo itself never sounds: the worker's speaker is set
// as the PC would.)
async function sleepsOnTimers() {
  let timed = 0;
  for (let i = 0; i < 10; i++) {
    timed += await page.evaluate(() => pageSleeperState().then((s) => (s.pending ? 1 : 0)));
    await sleep(37);
  }
  return timed;
}
check('the program runs in a worker', page.workers().length === 1, `${page.workers().length} workers`);
const refreshed = await sleepsOnTimers();
await page.evaluate(() => pageSetTone(440));
await sleep(200);
const sounding = await sleepsOnTimers();
const soundA = await areaShot(page);
await sleep(300);
const soundB = await areaShot(page);
await page.evaluate(() => pageSetTone(0));
await sleep(1300);
const silentAgain = await sleepsOnTimers();
check('sleeps wait for refreshes, on timers while the speaker sounds, and for refreshes again after it',
      refreshed === 0 && sounding >= 8 && silentAgain === 0,
      `timer sleeps seen in 10 looks: ${refreshed}, ${sounding}, ${silentAgain}`);
check('with the speaker sounding the plasma moves on', !soundA.equals(soundB));

// The demo keeps its time: the frames the page's PC handed over in real
// time so far (through resizes, full screen, hiding and pausing) are the
// virtual run's, screen and palette alike, and the PC got no key (their
// last field). Each retrace the demo missed would put every later frame
// one more behind the virtual run's.
const virtualRun = nativeTrace('').split('\n');
const recordedKeys = (lines) => lines.slice(1).reduce((n, line) => n + Number(line.split('\t')[5]), 0);
async function recordedAgainstVirtual(page, fewest, what) {
  const got = (await page.evaluate(() => pageRecorded())).split('\n').filter(Boolean);
  check(`${what}: no key reached the PC`, got.length > 1 && recordedKeys(got) === 0, `${recordedKeys(got)} keys`);
  const want = virtualRun;
  // How far behind the virtual run the page is at frame k: where the
  // screen and palette of its frames about k appear in the virtual run.
  // The program's own work at its start (the plasma is drawn before it
  // plays) may already cost the real-time PC a few frames there, as it
  // would the native window; from then on none may be lost but by a
  // rare preemption of a busy machine.
  const look = (line) => line.split('\t').slice(2, 4).join();
  const behindAt = (k) => {
    for (let j = k; j > k - 5 && j > 0; j--)
      for (let d = 0; d < 300 && j - d > 0; d++)
        if (look(want[j - d]) === look(got[j])) return d;
    return null;
  };
  const last = got.length - 1;
  const early = last > 100 ? behindAt(100) : null, late = behindAt(last);
  check(`${what} (${last} frames; behind by ${early} at frame 100, ${late} at the last)`,
        last > fewest && early !== null && late !== null && late - early <= 3,
        `first differing row ${got.findIndex((line, i) => line !== want[i])}`);
}
await recordedAgainstVirtual(page, 700, 'the real-time frames are the virtual run\'s');

// From outside, as a visitor times it: a key ends the plasma, the pictures
// follow, and 14.07 s after the key (frame 700 + 986 of the native run) the
// screen goes black before the fire, which then fades in; the native window
// is in the fire 14.84 s after the key, and a key there ends the demo.
await page.setViewportSize({ width: 1000, height: 600 });
await sleep(300);
await page.keyboard.press('Space');
const keyAt = Date.now();
let sawPictures = false, blackAfter = null;
const scenesSeen = [];  // each change of scene, with its time after the key
while (Date.now() - keyAt < 14840 - 300) {
  const a = areaOf(1000, 600);
  const s = sceneOf(crop(await shot(page), a.x, a.y, a.w, a.h)).scene;
  if (!scenesSeen.length || scenesSeen[scenesSeen.length - 1][1] !== s) scenesSeen.push([(Date.now() - keyAt) / 1000, s]);
  if (s === 'pictures') sawPictures = true;
  // The black frames before the fire are short: a screenshot that a loaded
  // machine takes slowly may see the fire first, which ends the pictures as
  // surely.
  if ((s === 'black' || s === 'fire') && sawPictures && blackAfter === null) blackAfter = (Date.now() - keyAt) / 1000;
  await sleep(100);
}
await sleep(Math.max(0, keyAt + 14840 - Date.now()));
await page.keyboard.press('Space');
check('a key moves on to the pictures', sawPictures);
// Natively the pictures end 14.07 s after the key. A page that ran fast
// would end them early; one that ran slow is caught by the key below, which
// ends the demo only in the fire. (On a loaded two-core machine the
// screenshots come a second apart and may miss the black frames and the
// fire's first moments before that key: then only the key can tell.)
check('the pictures last until at least 12.5 s after the key (natively 14.07 s)',
      sawPictures && (blackAfter === null || blackAfter >= 12.5),
      `black seen ${blackAfter} s after the key; seen: ${scenesSeen.map(([t, s]) => `${t.toFixed(2)} ${s}`).join(', ')}`);
let ended = false;
try {
  await page.locator('#again').waitFor({ state: 'visible', timeout: 10000 });
  ended = true;
} catch (e) {}
check('a key 14.84 s after the first ends the demo, and the page offers to play again', ended);
if (ended) {
  check('the button says so', (await page.textContent('#again')).trim() === 'Play again');
  const box = await page.locator('#again').boundingBox();
  img = await shot(page);
  check('the page is black around the button',
        allBlack(crop(img, 0, 0, 1000, Math.floor(box.y) - 2)) &&
        allBlack(crop(img, 0, Math.ceil(box.y + box.height) + 2, 1000, 600 - Math.ceil(box.y + box.height) - 2)));
  // Play again: the program runs anew in the same page, from its start as
  // the first time (its frames are the virtual run's again), and takes keys.
  let navigated = 0;
  page.on('framenavigated', () => navigated++);
  await page.evaluate(() => { window.pageStillThisPage = true; });
  // A key meant for the demo, just after the end screen shows, is nobody's;
  // once the keyboard has been quiet Play again has the focus and Enter.
  await sleep(300);
  await page.keyboard.press('Space');
  await sleep(400);
  const early = await page.evaluate(() => ({ end: !document.getElementById('end').hidden,
                                              focus: document.activeElement.id }));
  let focused = false;
  try {
    await page.waitForFunction(() => document.activeElement.id === 'again', null, { timeout: 5000 });
    focused = true;
  } catch (e) {}
  check('a Space just after the end screen shows does not play again; a quiet second later Play again has the focus',
        early.end && early.focus !== 'again' && focused, JSON.stringify(early));
  await page.keyboard.press('Enter');
  const again = await waitForScene(page, 'plasma', 15);
  const after = await page.evaluate(() => ({
    same: window.pageStillThisPage === true, title: document.title,
    end: !document.getElementById('end').hidden, hint: !document.getElementById('hint').hidden,
  }));
  check('Play again: the plasma again in the same page, the end screen gone and the hint shown',
        again !== null && navigated === 0 && after.same && after.title === 'vgademo' && !after.end && after.hint,
        `${navigated} navigations, ${JSON.stringify(after)}`);
  await sleep(3000);
  await recordedAgainstVirtual(page, 150, 'played again, the real-time frames are the virtual run\'s from its start');
  await page.keyboard.press('Space');
  (await waitForScene(page, 'pictures', 10)) && check('played again, a key moves on to the pictures', true);
}
await page.close();

// A browser that never gives the worker a display refresh (the page
// stands in for one): the program goes on on timers and the picture shows
// and moves all the same, instead of a black canvas.
{
  const p = await context.newPage();
  await p.addInitScript('window.pageNoRefreshes = true;');
  await p.goto(pageUrl);
  const seen = await waitForScene(p, 'plasma', 15);
  const a = seen && (await areaShot(p));
  await sleep(500);
  check('no refreshes for the worker: the plasma shows and moves all the same',
        seen !== null && !a.equals(await areaShot(p)));
  await p.close();
}

// --- The hint's place, the controls from the keyboard, the pointer, the sound -------------
// While the hint is up, in page shapes with bars beside, above and below
// the picture and with none (4:3), it lies outside the picture (or clear of
// its message) and the controls it names are in sight. A modifier first
// opens no sound device (a browser refuses one then, with a warning), the
// next key does. In full screen the pointer hides once it rests. Paused, Tab
// and Shift+Tab go through the controls and Enter presses one, and the PC
// gets no key; playing, Tab is the program's again.
{
  const p = await context.newPage();
  await p.addInitScript('window.pageRecordFrames = 4000;');
  await p.goto(pageUrl);
  if (await waitForScene(p, 'plasma', 15)) {
    const faults = [];
    for (const [w, h] of [[1000, 600], [800, 600], [600, 900], [1400, 700]]) {
      await p.setViewportSize({ width: w, height: h });
      await sleep(150);
      faults.push(await hintFault(p));
    }
    check('the hint lies beside, below or, with no bars, above the picture\'s message, and names what is in sight',
          faults.every((f) => f === ''), faults.filter(Boolean).join(' | '));
    await p.setViewportSize({ width: 1000, height: 600 });
    await p.keyboard.press('Shift');
    const afterShift = await p.evaluate(() => pageAudio === null);
    await p.keyboard.press('Alt+Enter');
    const full = await isFullscreen(p, true);
    const cursor = () => p.evaluate(() => getComputedStyle(document.elementFromPoint(500, 300)).cursor);
    await p.mouse.move(490, 290);
    await p.mouse.move(500, 300);
    const moving = await cursor();
    await sleep(2600);
    const resting = await cursor();
    await p.mouse.move(510, 310);
    const movedAgain = await cursor();
    await p.keyboard.press('Alt+Enter');
    await isFullscreen(p, false);
    await sleep(2600);
    const windowed = await cursor();
    check('in full screen the pointer hides once it rests and shows as it moves; out of it, it stays',
          full && moving !== 'none' && resting === 'none' && movedAgain !== 'none' && windowed !== 'none',
          `full ${full}: ${moving}, ${resting}, ${movedAgain}; windowed ${windowed}`);
    await p.keyboard.press('Pause');
    const afterKey = await p.evaluate(() => pageAudio !== null);
    check('sound: a modifier pressed first opens no sound device, the next key does', afterShift && afterKey,
          `after Shift none: ${afterShift}, after Pause one: ${afterKey}`);
    const focus = [];
    for (const key of ['Tab', 'Tab', 'Shift+Tab']) {
      await p.keyboard.press(key);
      focus.push(await p.evaluate(() => document.activeElement.id));
    }
    const stillPaused = await p.title();
    await p.keyboard.press('Enter');
    await sleep(200);
    const played = await p.evaluate(() => document.title + ' ' + (document.activeElement.id || 'no control'));
    const keys = async () => recordedKeys((await p.evaluate(() => pageRecorded())).split('\n').filter(Boolean));
    const before = await keys();
    await p.keyboard.press('Tab');
    await sleep(300);
    const tabbed = await p.evaluate(() => document.activeElement.id || 'no control');
    const after = await keys();
    check('paused, Tab and Shift+Tab go through the controls and Enter on \u25b6 plays on, no key for the PC; ' +
          'playing, Tab is the program\'s',
          focus.join() === 'pause,full,pause' && stillPaused === 'vgademo (paused)' && played === 'vgademo no control' &&
          before === 0 && after === 1 && tabbed === 'no control',
          `${focus.join()} ${stillPaused} | ${played} | keys ${before} then ${after}, focus ${tabbed}`);
  }
  await p.close();
}

// --- Clicks --------------------------------------------------------------------------------
// A click on the picture is a key, as Space is: it ends the plasma, and the
// PC's frames show the one key. A click on the hint, shown at the start,
// is none. A double click is two keys and no full screen.
{
  const p = await context.newPage();
  await p.addInitScript('window.pageRecordFrames = 4000;');
  await p.goto(pageUrl);
  if (await waitForScene(p, 'plasma', 15)) {
    const keys = async () => recordedKeys((await p.evaluate(() => pageRecorded())).split('\n').filter(Boolean));
    const hint = await p.locator('#hint').boundingBox();
    if (hint) await p.mouse.click(hint.x + hint.width / 2, hint.y + hint.height / 2);
    await sleep(300);
    check('a click on the hint is no key', hint !== null && (await keys()) === 0, `hint ${JSON.stringify(hint)}`);
    await p.mouse.click(500, 250);
    const pictures = await waitForScene(p, 'pictures', 10);
    const afterClick = await keys();
    check('a click on the picture is a key: the plasma ends for the pictures, and the PC got one key',
          pictures !== null && afterClick === 1, `${afterClick} keys`);
    await p.mouse.dblclick(500, 250);
    await sleep(500);
    const afterDouble = await keys();
    check('a double click is two keys and no full screen',
          afterDouble - afterClick === 2 && !(await isFullscreen(p, true)), `${afterDouble - afterClick} keys`);
  }
  await p.close();
}

// Ten launches in a row each show the plasma: a page that once stayed
// black under a browser driver until reloaded shows here.
{
  let shown = 0;
  for (let i = 0; i < 10; i++) {
    const p = await context.newPage();
    await p.goto(pageUrl);
    if (await waitForScene(p, 'plasma', 15)) shown++;
    await p.close();
  }
  check('ten launches each show the plasma', shown === 10, `${shown} of 10`);
}

// --- A phone ------------------------------------------------------------------------------
// 390x844 with a touch screen and no keyboard: each gesture on the plasma
// is a key, so the pictures follow; two quick taps are two keys, not full
// screen; held upright, the page says to turn it, and sideways it does not.
const phone = await newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                                 hasTouch: true });
await phone.addInitScript('window.pageRecordFrames = 4000;');
// A touch sequence is one CDP session's.
async function touches(page, steps) {
  const cdp = await page.context().newCDPSession(page);
  for (const [type, points, pause] of steps) {
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y]) => ({ x, y })) });
    if (pause) await sleep(pause);
  }
  await cdp.detach();
}
const gestures = {
  'two quick taps': async (p) => {
    await p.touchscreen.tap(195, 300);
    await sleep(80);
    await p.touchscreen.tap(195, 300);
  },
  'a long press': (p) => touches(p, [['touchStart', [[195, 300]], 900], ['touchEnd', []]]),
  'a swipe': (p) => touches(p, [['touchStart', [[100, 300]], 16],
                                ...[1, 2, 3, 4, 5, 6, 7, 8].map((i) => ['touchMove', [[100 + 25 * i, 300 - 10 * i]], 16]),
                                ['touchEnd', []]]),
};
for (const [name, gesture] of Object.entries(gestures)) {
  const p = await phone.newPage();
  // Sideways from the start for one of them, to see where the hint lies.
  if (name === 'a long press') await p.setViewportSize({ width: 844, height: 390 });
  await p.goto(pageUrl);
  if (!(await waitForScene(p, 'plasma', 15))) {
    await p.close();
    continue;
  }
  if (name === 'two quick taps') {
    const upright = await p.evaluate(() => !document.getElementById('upright').hidden &&
                                           !document.getElementById('hint').hidden);
    check('upright on a phone: the page says to turn it', upright);
    const words = await p.evaluate(() => document.getElementById('hint').innerText);
    check('phone: the hint speaks of taps and the buttons, not of the Pause key, Alt+Enter or a double click',
          /A tap on the picture is a key/.test(words) && /a tap on the picture plays on/.test(words) &&
          /Full screen: the button/.test(words) && !/Alt\+Enter|double click|Pause key|click plays/.test(words), words);
    const fault = await hintFault(p);
    check('upright: the hint lies below the picture, the \u275a\u275a it names in sight', fault === '', fault);
    const gone = async (id, ms) => p.waitForFunction((i) => document.getElementById(i).hidden, id, { timeout: ms })
      .then(() => true, () => false);
    check('upright: the hint goes after a few seconds, and the controls with it',
          (await gone('hint', 10000)) && (await gone('controls', 5000)));
    // With the controls hidden, a tap where the pause control sits, or in
    // the bars, only shows them: no key and no pause. A tap on the shown
    // control pauses; a tap on the picture then plays on and is no key.
    const keys = async () => recordedKeys((await p.evaluate(() => pageRecorded())).split('\n').filter(Boolean));
    const state = () => p.evaluate(() => document.title + (document.getElementById('controls').hidden ? '' : ' +controls'));
    const box = await p.locator('#pause').boundingBox();
    const seen = [];
    await p.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await sleep(300);
    seen.push(await state());
    await p.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await sleep(300);
    seen.push(await state());
    const pausedHint = await p.evaluate(() => document.getElementById('hint').innerText);
    await p.touchscreen.tap(195, 300);
    await sleep(300);
    seen.push(await state());
    await gone('controls', 5000);
    await p.touchscreen.tap(195, 100);
    await sleep(300);
    seen.push(await state());
    const pressed = await keys();
    check('phone: a tap on the hidden \u275a\u275a shows the controls, the next pauses, a tap on the picture plays on, ' +
          'a tap in the bars shows the controls; none is a key',
          seen.join() === 'vgademo +controls,vgademo (paused) +controls,vgademo +controls,vgademo +controls' &&
          /^Paused: a tap on the picture plays on/.test(pausedHint) && pressed === 0,
          `${seen.join()} | ${pausedHint} | ${pressed} keys`);
    check('phone: a tap opens the sound device', await p.evaluate(() => pageAudio !== null));
  }
  if (name === 'a long press') {
    const fault = await hintFault(p);
    check('sideways: the hint lies beside the picture, the \u275a\u275a it names in sight', fault === '', fault);
  }
  await gesture(p);
  const after = await waitForScene(p, 'pictures', 20);
  after && check(`phone: ${name} ends the plasma`, true);
  if (name === 'two quick taps') {
    check('phone: two quick taps are no full screen', !(await isFullscreen(p, true)));
    await p.setViewportSize({ width: 844, height: 390 });
    await sleep(300);
    check('sideways: no word about turning it',
          await p.evaluate(() => document.getElementById('upright').hidden));
  }
  await p.close();
}

// --- A program that never touches the PC ----------------------------------------------
// Its worker never comes back to its event loop: the page's thread ends it
// 5 s after the last sign of life and says so; the page's controls stay
// alive, and Play again runs the program in a new worker. The trace ends
// with the program's line as its result.
{
  const line = 'stuck: ran 5 s without a port access, a retrace wait or a key poll';
  const p = await context.newPage();
  await p.goto(stuckUrl);
  const said = async () => {
    try {
      await p.waitForFunction(() => !document.getElementById('stalled').hidden, null, { timeout: 20000 });
      return await p.textContent('#stalled');
    } catch (e) {
      return 'nothing within 20 s';
    }
  };
  const first = await said();
  check('a stuck program: the page says so and offers Play again', first === line, first);
  await p.click('#again');
  const back = await p.waitForFunction(() => document.getElementById('stalled').hidden &&
                                       document.getElementById('end').hidden, null, { timeout: 5000 })
    .then(() => true, () => false);
  const second = await said();
  check('a stuck program: Play again runs it in a new worker, stopped again', back && second === line,
        `${back} ${second}`);
  await p.close();
  const t0 = Date.now();
  const got = await pageTrace(stuckUrl + '#trace');
  check('a stuck program\'s #trace ends within 10 s of the stall with its line',
        got.title === 'trace error' && got.text === line && Date.now() - t0 < 20000,
        `${got.title} '${got.text}' after ${Date.now() - t0} ms`);
}

// --- The page's input, read by a program ---------------------------------------------------
// keyprobe prints a line for each thing it reads (getch's values, the held
// state of the arrows and a few keys, int 33h's position and buttons, the
// tick about once a second), which the page's console shows. Each case is
// what a real browser's events give; it compares the lines it is about.
async function openProbe(ctx) {
  const p = await ctx.newPage();
  const lines = [];
  p.on('console', (m) => lines.push(m.text()));
  await p.goto(probeUrl);
  const end = Date.now() + 15000;
  while (!lines.some((l) => l.startsWith('mouse')) && Date.now() < end) await sleep(100);
  await sleep(300);  // the picture is up and the page's thread has heard so
  return { p, lines };
}
// The probe's lines after the first `from` that match `about`, once `count`
// of them are there (or 3 s have gone by).
async function probeSaid(lines, from, count, about = /^getch/) {
  const end = Date.now() + 3000;
  const said = () => lines.slice(from).filter((l) => about.test(l));
  while (said().length < count && Date.now() < end) await sleep(50);
  await sleep(150);  // nothing more comes
  return said();
}
{
  const { p, lines } = await openProbe(context);
  const words = await p.textContent('#hint-how');
  check('the probe page starts, and its hint says the pointer is the mouse',
        lines.some((l) => l.startsWith('mouse')) && /The pointer over the picture is the mouse/.test(words) &&
        !/click on the picture is a key/.test(words), `${lines.slice(0, 3).join(' | ')}; ${words}`);
  const cases = [
    ['Up', (k) => k.press('ArrowUp'), ['getch 0', 'getch 72']],
    ['Ctrl+C', (k) => k.press('Control+c'), ['getch 3']],
    ['Shift+F1', (k) => k.press('Shift+F1'), ['getch 0', 'getch 84']],
    ['a and Shift+A', async (k) => { await k.press('a'); await k.press('Shift+A'); }, ['getch 97', 'getch 65']],
    ['a held Left, its repeat and its release', async (k) => {
      await k.down('ArrowLeft');
      await sleep(200);
      await k.down('ArrowLeft');  // the browser's auto-repeat: repeat set
      await sleep(200);
      await k.up('ArrowLeft');
    }, ['getch 0', 'getch 75', 'down E04B', 'getch 0', 'getch 75', 'up E04B'], /^getch|E04B$/],
    ['Left held as the page loses the focus is released', async (k) => {
      await k.down('ArrowLeft');
      await sleep(200);
      await p.evaluate(() => window.dispatchEvent(new Event('blur')));
      await sleep(200);
      await k.up('ArrowLeft');
    }, ['getch 0', 'getch 75', 'down E04B', 'up E04B'], /^getch|E04B$/],
    ['Pause, the key that plays on, Alt+Enter twice, the screenshot keys F12 and Print Screen reach no level', async (k) => {
      await k.press('F12');
      await k.press('PrintScreen');
      await k.press('Pause');
      await k.press('x');
      await k.press('Alt+Enter');
      await isFullscreen(p, true);
      await k.press('Alt+Enter');
      await isFullscreen(p, false);
      await k.press('z');
    }, ['getch 122']],
  ];
  for (const [name, act, want, about] of cases) {
    const from = lines.length;
    await act(p.keyboard);
    const got = await probeSaid(lines, from, want.length, about);
    check(`the page's keys: ${name}`, got.join() === want.join(), `got ${got.join()}, want ${want.join()}`);
  }
  // 1000x600: the picture is 800x600 from x = 100, 2.5 x 3 CSS pixels a
  // PC pixel; the driver's x is twice the column.
  {
    const from = lines.length;
    await p.mouse.move(100 + 2.5 * 80 + 1, 3 * 50 + 1);
    const moved = await probeSaid(lines, from, 1, /^mouse/);
    const overPicture = await p.evaluate(() => document.body.classList.contains('nocursor'));
    // Each button held for 100 ms, as a person clicks: the probe reads the
    // buttons once a frame (a press and release within one frame are counted
    // by the driver's 05h, not seen by 03h).
    for (const button of ['left', 'right']) {
      await p.mouse.down({ button });
      await sleep(100);
      await p.mouse.up({ button });
      await sleep(100);
    }
    const got = await probeSaid(lines, from, 5, /^mouse/);
    const want = ['mouse 160 50 0', 'mouse 160 50 1', 'mouse 160 50 0', 'mouse 160 50 2', 'mouse 160 50 0'];
    check('the page\'s pointer is the mouse: its place in picture pixels and its buttons', got.join() === want.join(),
          `got ${got.join()}`);
    await p.mouse.move(50, 300);  // the black bar
    const overBar = await p.evaluate(() => document.body.classList.contains('nocursor'));
    check('the page\'s pointer hides over the picture while the program shows its cursor, not over the bars',
          moved.length > 0 && overPicture && !overBar, `over the picture ${overPicture}, over the bar ${overBar}`);
  }
  const ticks = lines.filter((l) => l.startsWith('tick')).map((l) => Number(l.split(' ')[1]));
  check('the tick runs: every 18th tick is read in turn', ticks.length >= 3 && ticks.every((t, i) => t === 18 * i),
        ticks.join());
  await p.close();
}
// The screenshot keys download the frame on screen as NAME-FRAME.png,
// the capture tool's picture of that frame (nothing on keyprobe's screen
// moves before the mouse does, so its frame N is the same picture): F12
// and Print Screen playing, F12 paused, which stays paused (the x after
// it is the key that plays on, swallowed). The program reads none of them.
{
  const { p, lines } = await openProbe(context);
  const from = lines.length;
  const shots = [];
  for (const press of [(k) => k.press('F12'), (k) => k.press('PrintScreen'),
    async (k) => { await k.press('Pause'); await sleep(200); await k.press('F12'); }]) {
    const [download] = await Promise.all([p.waitForEvent('download', { timeout: 5000 }).catch(() => null),
                                          press(p.keyboard)]);
    if (!download) {
      shots.push({ error: 'no download' });
      continue;
    }
    const name = download.suggestedFilename();
    const path = await download.path().catch(() => null);
    shots.push({ name, bytes: path ? readFileSync(path) : null });
    await sleep(100);
  }
  await p.keyboard.press('x');
  await p.keyboard.press('z');
  const said = await probeSaid(lines, from, 1, /^getch|^down (58|E037)/);
  check('the page\'s screenshot keys reach no level of the PC, and paused one does not play on',
        said.join() === 'getch 122', `got ${said.join()}`);
  for (const [i, s] of shots.entries()) {
    const m = s.name && /^keyprobe-(\d+)\.png$/.exec(s.name);
    let why = s.error || (!m ? `named ${s.name}` : !s.bytes ? 'no file' : '');
    if (!why) {
      const frame = Number(m[1]);
      const dir = spawnSync('mktemp', ['-d'], { encoding: 'utf8' }).stdout.trim();
      const r = spawnSync(probeCapture, ['--png', dir, '--frames', `${frame}:${frame}`], { encoding: 'utf8' });
      const capFile = join(dir, `frame-${String(frame).padStart(6, '0')}.png`);
      try {
        const got = decodePng(s.bytes), want = decodePng(readFileSync(capFile));
        if (got.width !== 320 || got.height !== 200 || !got.indices) why = `${got.width}x${got.height}, not indexed`;
        else if (!got.indices.equals(want.indices)) why = `frame ${frame}: the indices differ from the capture's`;
        else if (!got.palette.equals(want.palette)) why = `frame ${frame}: the palette differs from the capture's`;
      } catch (e) {
        why = `${e.message} (capture status ${r.status})`;
      }
      spawnSync('rm', ['-rf', dir]);
    }
    check(`the page's screenshot key ${['F12', 'Print Screen', 'F12 paused'][i]} downloads the capture's frame`,
          why === '', why);
  }
  await p.close();
}
{
  const phoneProbe = await newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                                        hasTouch: true });
  const { p, lines } = await openProbe(phoneProbe);
  // 390x844: the picture is 390 x 292.5 from y = 275.75, 1.21875 x 1.4625
  // CSS pixels a PC pixel; (195.5, 422.7) is column 160, row 100.
  let from = lines.length;
  await touches(p, [['touchStart', [[195.5, 422.7]], 100], ['touchEnd', [], 100]]);
  const tap = await probeSaid(lines, from, 2, /^mouse/);
  from = lines.length;
  await touches(p, [['touchStart', [[195.5, 422.7]], 100], ['touchMove', [[244.25, 422.7]], 100], ['touchEnd', [], 100]]);
  const swipe = await probeSaid(lines, from, 3, /^mouse/);
  check('a finger is the mouse where the program uses it: a tap is the left button, and a finger moves it while down',
        tap.join() === 'mouse 320 100 1,mouse 320 100 0' &&
        swipe.join() === 'mouse 320 100 1,mouse 400 100 1,mouse 400 100 0' && !lines.some((l) => l.startsWith('getch')),
        `tap ${tap.join()}; swipe ${swipe.join()}`);
  await p.close();
  await phoneProbe.close();
}

// The fragment's events and the same events in an input file opened on the
// page give the trace `keyprobe-capture --input FILE --trace -` writes.
{
  const events = [[30, 'press Up', '30:Up'], [40, 'press Ctrl+C', '40:Ctrl+C'], [50, 'press Shift+F1', '50:Shift+F1'],
                  [60, 'down Left', '60:down:Left'], [70, 'up Left', '70:up:Left'], [80, 'text "hi"', '80:text:hi'],
                  [90, 'move 100 50', '90:move:100:50'], [91, 'buttons left', '91:buttons:left'],
                  [92, 'buttons none', '92:buttons:none'], [100, 'press Escape', '100:Escape']];
  const dir = spawnSync('mktemp', ['-d'], { encoding: 'utf8' }).stdout.trim();
  const file = join(dir, 'probe-input.txt');
  writeFileSync(file, 'vgademo-input 1 program keyprobe toolkit 1.0.0\n# every kind of event\n' +
                      events.map(([f, e]) => `${f} ${e}\n`).join(''));
  // The trace to a file, apart from what the probe prints.
  const r = spawnSync(probeCapture, ['--input', file, '--trace', join(dir, 'want.tsv')], { cwd: dir, encoding: 'utf8' });
  const want = r.status === 0 ? readFileSync(join(dir, 'want.tsv'), 'utf8') : '';
  check('keyprobe-capture plays the input file to Escape', r.status === 0 && want.split('\n').length > 100,
        `status ${r.status}: ${r.stderr}`);
  const fragment = await pageTrace(probeUrl + '#trace=' + events.map((e) => e[2]).join(','));
  check('the fragment\'s events give the capture tool\'s trace of the same input file',
        fragment.title === 'trace done' && fragment.text === want, fragment.title + ' ' + firstDifference(fragment.text, want));
  // Opened with the control, or (drop) dropped on the page.
  const opened = async (path, drop = false) => {
    const { p } = await openProbe(context);
    await p.mouse.move(900, 20);  // the controls show
    if (drop) {
      await p.evaluate(([name, text]) => {
        const dt = new DataTransfer();
        dt.items.add(new File([text], name));
        document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
      }, [path.split('/').pop(), readFileSync(path, 'utf8')]);
    } else {
      await p.setInputFiles('#input-file', path);
    }
    await p.waitForFunction(() => document.title.startsWith('trace '), null, { timeout: 60000 });
    const got = { title: await p.title(), text: await p.textContent('#trace'),
                  save: await p.evaluate(() => { const a = document.getElementById('trace-save'); return a.hidden ? '' : a.download; }) };
    await p.close();
    return got;
  };
  const got = await opened(file);
  check('an input file opened on the page gives the capture tool\'s trace, offered to save',
        got.title === 'trace done' && got.text === want && got.save === 'probe-input.tsv',
        `${got.title} ${got.save} ${firstDifference(got.text, want)}`);
  const bad = join(dir, 'bad-input.txt');
  writeFileSync(bad, 'vgademo-input 1 program keyprobe toolkit 1.0.0\n30 press NoSuchKey\n');
  const wrong = join(dir, 'other-input.txt');
  writeFileSync(wrong, 'vgademo-input 1 program hello toolkit 1.0.0\n30 press Up\n');
  const badGot = await opened(bad), wrongGot = await opened(wrong, true);
  check('a bad input file opened, or one for another program dropped on the page, gives "trace error" and the line or the program',
        badGot.title === 'trace error' && /^bad-input\.txt: line 2: /.test(badGot.text) &&
        wrongGot.title === 'trace error' && /'hello', not for 'keyprobe'/.test(wrongGot.text),
        `${badGot.title} '${badGot.text}' | ${wrongGot.title} '${wrongGot.text}'`);
  // The demo: its key schedule spelled as events is the pinned run, and a
  // Left in place of each Space gives the capture tool's trace of the same.
  const defaultRun = nativeTrace(null);
  const spaces = await pageTrace(pageUrl + '#trace=700:Space,2600:Space');
  check('the demo\'s #trace=700:Space,2600:Space is the default run', spaces.title === 'trace done' &&
        spaces.text === defaultRun, firstDifference(spaces.text, defaultRun));
  const leftFile = join(dir, 'lefts.txt');
  writeFileSync(leftFile, 'vgademo-input 1 program vgademo toolkit 1.0.0\n700 press Left\n2600 press Left\n');
  const leftWant = spawnSync(capture, ['--input', leftFile, '--trace', '-'],
                             { cwd: assets, encoding: 'utf8', maxBuffer: 1 << 28 }).stdout;
  const lefts = await pageTrace(pageUrl + '#trace=700:Left,2600:Left');
  check('the demo\'s #trace=700:Left,2600:Left is the capture tool\'s trace of the same input file',
        lefts.title === 'trace done' && lefts.text === leftWant && leftWant.length > 0,
        `${lefts.title} ${firstDifference(lefts.text, leftWant)}`);
  spawnSync('rm', ['-rf', dir]);
}

// --- The session's record ---------------------------------------------------------------
// Played on the page with the keyboard, saved with the record control (a
// download of keyprobe.record), replayed by the native capture tool: every
// frame's CRCs as the page showed them, the jumps of PC time included.
// Then dropped on a fresh page: a record plays back at real speed, and the
// probe reads the same keys from it.
{
  const dir = spawnSync('mktemp', ['-d'], { encoding: 'utf8' }).stdout.trim();
  const { p, lines } = await openProbe(context);
  const from = lines.length;
  await p.keyboard.press('ArrowUp');
  await sleep(150);
  await p.keyboard.down('ArrowLeft');
  await sleep(400);
  await p.keyboard.up('ArrowLeft');
  await p.keyboard.press('a');
  const typed = await probeSaid(lines, from, 5);
  await sleep(300);
  await p.mouse.move(900, 20);  // the controls show
  const [download] = await Promise.all([p.waitForEvent('download', { timeout: 10000 }), p.click('#save-record')]);
  const file = join(dir, download.suggestedFilename());
  await download.saveAs(file);
  await p.close();
  const record = readFileSync(file, 'utf8');
  const checks = (record.match(/ check /g) || []).length;
  const r = spawnSync(probeCapture, ['--input', file], { cwd: dir, encoding: 'utf8' });
  check('the page\'s record control saves keyprobe.record, with its header, the keys and a check line a frame',
        download.suggestedFilename() === 'keyprobe.record' && /^vgademo-input 1 program keyprobe toolkit /.test(record) &&
        / down Up$/m.test(record) && / up Left$/m.test(record) && / jump \d+ boot$/m.test(record) && checks > 50,
        `${download.suggestedFilename()}: ${checks} check lines; ${record.slice(0, 200)}`);
  check('the native capture tool replays the page\'s record with every frame\'s CRCs equal to the page\'s',
        r.status === 0 && r.stderr.includes(`keyprobe.record: the replay matched all ${checks} frames it checks`),
        `status ${r.status}: ${r.stderr}`);
  // Dropped on the page: no trace, the record's keys played at their frames.
  const again = await openProbe(context);
  const at = again.lines.length;
  await again.p.evaluate((text) => {
    const dt = new DataTransfer();
    dt.items.add(new File([text], 'keyprobe.record'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, record);
  const end = Date.now() + 20000;  // a new worker, then the record's frames at real speed
  while (again.lines.slice(at).filter((l) => l.startsWith('getch')).length < typed.length && Date.now() < end) await sleep(100);
  const replayed = await probeSaid(again.lines, at, typed.length);
  const tracing = await again.p.evaluate(() => document.body.className === 'trace' || document.title.startsWith('trace'));
  check('a record dropped on the page plays back in real time: the probe reads the same keys, no trace',
        typed.length >= 5 && replayed.join() === typed.join() && !tracing,
        `live ${typed.join()}; replayed ${replayed.join()}; tracing ${tracing}`);
  await again.p.close();
  // The demo, whose every frame hangs on PC time (the plasma's motion, the
  // fades): played past its plasma with a Space and saved mid-run, its
  // record replays only if its Space is stamped with the frame the PC took
  // it at, and every frame before and after shows as the page showed it.
  const demo = await context.newPage();
  await demo.goto(pageUrl);
  if (await waitForScene(demo, 'plasma', 15)) {
    await sleep(1500);
    await demo.keyboard.press('Space');
    await sleep(2000);
    await demo.mouse.move(900, 20);
    const [saved] = await Promise.all([demo.waitForEvent('download', { timeout: 10000 }), demo.click('#save-record')]);
    const demoFile = join(dir, saved.suggestedFilename());
    await saved.saveAs(demoFile);
    const demoRecord = readFileSync(demoFile, 'utf8');
    const demoChecks = (demoRecord.match(/ check /g) || []).length;
    const d = spawnSync(capture, ['--input', demoFile], { cwd: assets, encoding: 'utf8' });
    check('the demo played on the page past its plasma replays in the capture tool, every frame as the page showed it',
          saved.suggestedFilename() === 'vgademo.record' && / down Space$/m.test(demoRecord) && demoChecks > 200 && d.status === 0 &&
          d.stderr.includes(`vgademo.record: the replay matched all ${demoChecks} frames it checks`),
          `${saved.suggestedFilename()}: ${demoChecks} check lines; status ${d.status}: ${d.stderr}`);
  } else {
    check('the demo played on the page past its plasma replays in the capture tool', false, 'no plasma');
  }
  await demo.close();
  spawnSync('rm', ['-rf', dir]);
}

// --- The GIF key ------------------------------------------------------------------------
// Shift+F12 and Shift+Print Screen download NAME-FRAME.gif, the last 10 s
// (700 frames) up to FRAME, rendered by a second worker that replays the
// session's record so far: byte for byte the GIF `keyprobe-capture --input
// RECORD --frames A:B --gif` writes of the record saved right after (its
// frames up to FRAME are the same: the GIF keys are in no record). The
// probe moves the mouse between them, so the frames differ. The session
// plays on: a key typed after reaches the program.
{
  const dir = spawnSync('mktemp', ['-d'], { encoding: 'utf8' }).stdout.trim();
  const { p, lines } = await openProbe(context);
  await p.keyboard.press('ArrowUp');
  await p.mouse.move(300, 300);
  await sleep(300);
  await p.mouse.move(500, 200);
  const gifs = [];
  for (const key of ['Shift+F12', 'Shift+PrintScreen']) {
    const [download] = await Promise.all([p.waitForEvent('download', { timeout: 30000 }).catch(() => null),
                                          p.keyboard.press(key)]);
    const path = download && await download.path().catch(() => null);
    gifs.push({ key, name: download ? download.suggestedFilename() : null, bytes: path ? readFileSync(path) : null });
    await p.mouse.move(200, 400);
    await sleep(200);
  }
  const from = lines.length;
  await p.keyboard.press('z');
  const after = await probeSaid(lines, from, 1);
  await p.mouse.move(900, 20);  // the controls show
  const [saved] = await Promise.all([p.waitForEvent('download', { timeout: 10000 }), p.click('#save-record')]);
  const recordFile = join(dir, 'keyprobe.record');
  await saved.saveAs(recordFile);
  await p.close();
  check('the session plays on after the GIF keys, which reach no level of the PC', after.join() === 'getch 122',
        `got ${after.join()}`);
  for (const g of gifs) {
    const m = g.name && /^keyprobe-(\d+)\.gif$/.exec(g.name);
    let why = !m ? `named ${g.name}` : !g.bytes ? 'no file' : '';
    if (!why) {
      const last = Number(m[1]), first = Math.max(0, last + 1 - 701);  // round(10 s x 70.086 Hz) frames
      const out = join(dir, `want-${last}.gif`);
      const r = spawnSync(probeCapture, ['--input', recordFile, '--frames', `${first}:${last}`, '--gif', out],
                          { cwd: dir, encoding: 'utf8' });
      if (r.status !== 0) why = `capture status ${r.status}: ${r.stderr}`;
      else if (!g.bytes.equals(readFileSync(out))) why = `frames ${first}:${last}: ${g.bytes.length} bytes, the capture's ${readFileSync(out).length}, not the same`;
    }
    check(`the page's GIF key ${g.key} downloads the capture tool's GIF of the last 10 s, byte for byte`, why === '', why);
  }
  spawnSync('rm', ['-rf', dir]);
}

// --- What the whole session showed -------------------------------------------------------
check('no error on the console', consoleErrors.length === 0, consoleErrors.slice(0, 5).join(' | '));
check('no request but the page itself', foreignRequests.length === 0 && ownRequests > 0,
      `${foreignRequests.length} refused: ${foreignRequests.slice(0, 5).join(' ')}`);
await browser.close();
server.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
