// What every browser test shares: the site and its server, Chromium with a WebGL2 context on the
// software rasterizer, a phone-sized context, and the calls that reach the game through the page's
// window.holdrun hook.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';
import { startServer } from './server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../../..');
export const siteDir = process.env.HOLDRUN_WEB_SITE ?? path.join(repoRoot, 'build/web/site');
export const referencesDir = path.resolve(here, '../references');

// The race scene's index in the game's scene list (the loading scene is 0).
export const RACE_SCENE = 1;

// The time one page may take to reach the race: generous, since a first load compiles the
// WebAssembly and SwiftShader compiles every shader on the CPU.
export const LOAD_TIMEOUT_MS = 60_000;

export const PHONE = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
  locale: 'en-US',
};

export function chromiumPath() {
  const configured = process.env.HOLDRUN_CHROMIUM;
  if (configured) {
    assert.ok(fs.existsSync(configured), `HOLDRUN_CHROMIUM=${configured}: no such file`);
    return configured;
  }
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not in this directory
      }
    }
  }
  throw new Error('no chromium on PATH; install Debian\'s chromium or set HOLDRUN_CHROMIUM to a Chromium binary');
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      // WebGL2 through ANGLE on SwiftShader, the software Vulkan device; no GPU is needed.
      '--use-gl=angle',
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      // Nothing but the test's own server is reachable, so no background traffic.
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--disable-quic',
    ],
  });
}

// Fails with the list of files the site lacks, so a missing build says so before any browser starts.
export function checkSiteBuilt() {
  const wanted = ['index.html'];
  const missing = wanted.filter((f) => !fs.existsSync(path.join(siteDir, f)));
  assert.deepEqual(missing, [], `${siteDir} lacks ${missing.join(', ')}: build the site with tools/web first`);
}

export async function serveSite() {
  checkSiteBuilt();
  return startServer(siteDir);
}

// Prints one measured figure, and appends it to HOLDRUN_WEB_FIGURES so tests/web/run can list
// every figure once the run is over.
export function figure(text) {
  const line = `figure: ${text}`;
  console.log(line);
  if (process.env.HOLDRUN_WEB_FIGURES) fs.appendFileSync(process.env.HOLDRUN_WEB_FIGURES, line + '\n');
}

// A directory for diff images and other evidence of a failure.
export function artifactsDir() {
  const dir = process.env.HOLDRUN_WEB_ARTIFACTS ?? path.join(os.tmpdir(), 'holdrun-web-tests');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// The game's texts for one language, as the page shows them.
export function locText(language, key) {
  const file = path.join(repoRoot, 'content/loc', `${language}.json`);
  const table = JSON.parse(fs.readFileSync(file, 'utf8'));
  assert.ok(typeof table[key] === 'string', `${file}: no text for ${key}`);
  return table[key];
}

// Keeps the page's console and errors, so a failure can say what the page said.
export function watchPage(page) {
  const log = [];
  page.on('console', (m) => log.push(`console.${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => log.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => log.push(`request failed: ${r.url()} ${r.failure()?.errorText ?? ''}`));
  page.on('crash', () => log.push('page crashed'));
  return {
    log,
    tail: (n = 25) => (log.length ? '\n  page said:\n    ' + log.slice(-n).join('\n    ') : '\n  (the page said nothing)'),
  };
}

export async function newPhonePage(browser, options = {}) {
  const context = await browser.newContext({ ...PHONE, ...options });
  const page = await context.newPage();
  const watch = watchPage(page);
  return { context, page, watch };
}

// Waits for window.holdrun.ready and then for the race scene with its track up. Returns the
// milliseconds from `since` (default: now) to that moment.
export async function waitForRace(page, watch, { since = Date.now(), timeout = LOAD_TIMEOUT_MS } = {}) {
  try {
    await page.waitForFunction(() => window.holdrun && window.holdrun.ready, null, { timeout });
    await page.evaluate(() => window.holdrun.ready.then(() => true));
    await page.waitForFunction(
      (scene) => {
        const s = window.holdrun.state();
        return s.ready === true && s.scene === scene;
      },
      RACE_SCENE,
      { timeout: Math.max(1000, timeout - (Date.now() - since)), polling: 'raf' },
    );
  } catch (e) {
    const last = await gameState(page).catch(() => null);
    throw new Error(
      `the page did not reach the race scene: ${e.message.split('\n')[0]}` +
        (last ? `\n  last state: ${JSON.stringify(brief(last))}` : '') +
        watch.tail(),
    );
  }
  return Date.now() - since;
}

// Navigates and waits for the race; returns the navigation's response and the time it took.
export async function openGame(page, watch, url, options = {}) {
  const since = Date.now();
  const response = await page.goto(url, { waitUntil: 'commit', timeout: options.timeout ?? LOAD_TIMEOUT_MS });
  const ms = await waitForRace(page, watch, { since, ...options });
  return { response, ms };
}

export function gameState(page) {
  return page.evaluate(() => window.holdrun.state());
}

export function gameStore(page) {
  return page.evaluate(() => window.holdrun.store());
}

// The fields worth showing in a failure message.
export function brief(s) {
  if (!s) return s;
  const r = s.runners?.[0];
  return {
    frame: s.frame,
    time: s.time,
    fps: s.fps,
    scene: s.scene,
    level: s.level,
    ready: s.ready,
    player: r && {
      overallDistance: r.overallDistance,
      thisSpeed: r.thisSpeed,
      mouseHolded: r.mouseHolded,
      injuredB: r.injuredB,
    },
    advice: s.advice,
  };
}

// A finger on the touch screen through the browser's own input pipeline (the same path a real
// touch takes), at a point in CSS pixels.
export async function touchScreen(context, page) {
  const cdp = await context.newCDPSession(page);
  const viewport = page.viewportSize();
  const point = { x: Math.round(viewport.width / 2), y: Math.round(viewport.height * 0.6) };
  let down = false;
  return {
    get down() {
      return down;
    },
    async press() {
      if (down) return;
      down = true;
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...point, id: 1 }] });
    },
    async lift() {
      if (!down) return;
      down = false;
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    },
  };
}

// Polls `probe` (run in node) until it returns a truthy value or `ms` pass; returns the last value.
export async function pollUntil(probe, ms, every = 50) {
  const until = Date.now() + ms;
  let value;
  for (;;) {
    value = await probe();
    if (value || Date.now() > until) return value;
    await new Promise((r) => setTimeout(r, every));
  }
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One browser and one server for a test file, started before its first test and closed after its
// last.
export function useBrowserAndSite() {
  const shared = {};
  before(async () => {
    shared.server = await serveSite();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// Loads the page on the page's own fake clock, paused from the start and stepped a frame of 16 ms
// at a time, until the race has run `raceSeconds` of game time; the clock then stays paused, so
// the picture holds still. The start-up and every frame then take the same game time on every run,
// which makes the rendered race the same picture each time. Needs trace=1 in the address: the
// trace says when the game's main has started and when the race scene came up.
export async function openGameOnFakeClock(page, watch, url, raceSeconds, { timeout = LOAD_TIMEOUT_MS * 2 } = {}) {
  const until = Date.now() + timeout;
  const overdue = (what) => {
    if (Date.now() > until) throw new Error(`on the fake clock the page did not ${what} in ${timeout} ms${watch.tail()}`);
  };
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  await page.goto(url, { waitUntil: 'commit' });
  // Until the game's main runs, only the loader's timers need the clock: a millisecond at a time,
  // so the game starts at (nearly) the same moment of page time whatever the download takes.
  const started = () => page.evaluate(() => (window.holdrun?.trace?.length ?? 0) > 0).catch(() => false);
  while (!(await started())) {
    overdue('start the game');
    await page.clock.runFor(1);
    await sleep(5);
  }
  for (;;) {
    overdue(`run the race for ${raceSeconds} s`);
    await page.clock.runFor(16 * 5);
    const s = await page.evaluate(() => {
      try {
        const state = window.holdrun.state();
        const scene = window.holdrun.trace.find((e) => e.event === 'scene' && e.index === 1);
        return { state, raceFrom: scene ? scene.t : null };
      } catch {
        return null;
      }
    });
    if (s?.state.ready && s.raceFrom !== null && s.state.time >= s.raceFrom + raceSeconds) return s.state;
  }
}
