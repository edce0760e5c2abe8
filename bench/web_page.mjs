// Figures of the web page in Debian's Chromium (not a test: the numbers
// move with the machine's load).
//
//   node bench/web_page.mjs speed [RUNS]   the virtual-clock trace of the default
//                                          keys inside the page, as a multiple of
//                                          real time (the page's own summary line)
//   node bench/web_page.mjs cpu [--headed] the host CPU (user+sys, from /proc) of all
//                                          the browser's processes over the default
//                                          real-time run: keys at 10.1 s and 37.2 s,
//                                          as the native window's figure is taken;
//                                          --headed: a browser window on $DISPLAY
//                                          (e.g. Xvfb) instead of headless
//
// Run from the repository root after `make web` and `make test` (which
// installs the driver in tests/web/node_modules).
import { readFileSync, readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const root = resolve(new URL('..', import.meta.url).pathname);
const { chromium } = await import(pathToFileURL(`${root}/tests/web/node_modules/playwright-core/index.mjs`).href);
const pageUrl = pathToFileURL(`${root}/build/web/vgademo.html`).href;
const [mode = 'speed', arg] = process.argv.slice(2);
const headed = arg === '--headed';

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: !headed,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

if (mode === 'speed') {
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
} else if (mode === 'cpu') {
  // user+sys ticks of each process in the browser's tree, with what its
  // reaped children used.
  const ticksPerSecond = 100;  // USER_HZ on Linux
  function tree(pid) {
    const all = readdirSync('/proc').filter((d) => /^\d+$/.test(d));
    const parent = new Map();
    for (const p of all) {
      try {
        const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
        parent.set(p, stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      } catch (e) {}  // gone meanwhile
    }
    const out = new Set([String(pid)]);
    for (let grew = true; grew;) {
      grew = false;
      for (const [p, pp] of parent) if (!out.has(p) && out.has(pp)) out.add(p), (grew = true);
    }
    return out;
  }
  function cpuTicks(pids) {
    const ticks = new Map();
    for (const p of pids) {
      try {
        const f = readFileSync(`/proc/${p}/stat`, 'utf8');
        const v = f.slice(f.lastIndexOf(')') + 2).split(' ').map(Number);
        ticks.set(p, v[11] + v[12] + v[13] + v[14]);  // utime stime cutime cstime
      } catch (e) {}
    }
    return ticks;
  }
  // The browser is this script's child; everything below it is the browser's.
  const browserTree = () => {
    const t = tree(process.pid);
    t.delete(String(process.pid));
    return t;
  };
  const context = await browser.newContext({ viewport: { width: 960, height: 720 } });
  const page = await context.newPage();
  const before = cpuTicks(browserTree());
  const t0 = Date.now();
  await page.goto(pageUrl);
  await sleep(10100 - (Date.now() - t0));
  await page.keyboard.press('Space');
  await sleep(37200 - (Date.now() - t0));
  await page.keyboard.press('Space');
  await page.locator('#again').waitFor({ state: 'visible', timeout: 30000 });
  const wall = (Date.now() - t0) / 1000;
  const after = cpuTicks(browserTree());
  let used = 0;
  const parts = [];
  for (const [p, t] of after) {
    const d = t - (before.get(p) || 0);
    used += d;
    let type = 'browser';
    try {
      type = (readFileSync(`/proc/${p}/cmdline`, 'utf8').match(/--type=([\w-]+)/) || [0, 'browser'])[1];
    } catch (e) {}
    if (d > 0) parts.push(`${type} ${(d / ticksPerSecond).toFixed(2)}`);
  }
  const seconds = used / ticksPerSecond;
  console.log(`browser ${headed ? 'headed' : 'headless'}, 960x720: ${seconds.toFixed(2)} s user+sys in ` +
              `${wall.toFixed(1)} s (${((100 * seconds) / wall).toFixed(1)}% of one core); by process: ${parts.join(", ")}`);
} else {
  console.error('usage: node bench/web_page.mjs speed [RUNS] | cpu [--headed]');
  process.exitCode = 2;
}
await browser.close();
