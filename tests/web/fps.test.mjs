// Frame rate while running, at one device pixel per CSS pixel.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  PHONE, figure, gameState, newPhonePage, openGame, sleep, touchScreen, useBrowserAndSite,
} from './lib/harness.mjs';

const site = useBrowserAndSite();

// A floor far below the 60 the game aims at: it catches a stalled or crawling loop, not a slow
// machine (the software rasterizer on a two-core machine draws about 12 frames a second).
const MIN_FPS = Number(process.env.HOLDRUN_WEB_MIN_FPS ?? 5);

test('the game keeps its frame rate while the player runs', async () => {
  const { context, page, watch } = await newPhonePage(site.browser, { ...PHONE, deviceScaleFactor: 1 });
  try {
    await openGame(page, watch, `${site.server.url}?level=1&bots=Idiot,Idiot&seed=1`);
    const finger = await touchScreen(context, page);
    await finger.press();
    await sleep(1000);
    const first = await gameState(page);
    const since = Date.now();
    await sleep(5000);
    const last = await gameState(page);
    const seconds = (Date.now() - since) / 1000;
    await finger.lift();
    const counted = (last.frame - first.frame) / seconds;
    figure(`frame rate while running at DPR 1, 390x844: ${last.fps.toFixed(1)} fps reported by the game, ` +
      `${counted.toFixed(1)} frames/s counted over ${seconds.toFixed(1)} s (target 60)`);
    assert.ok(last.runners[0].overallDistance > first.runners[0].overallDistance, 'the player did not move while held');
    assert.ok(last.fps >= MIN_FPS, `the game reports ${last.fps} fps, under the floor of ${MIN_FPS}${watch.tail()}`);
  } finally {
    await context.close();
  }
});
