// Touch: a finger held on the screen makes the player's runner run; lifting it stops the runner.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  brief, gameState, newPhonePage, openGame, pollUntil, sleep, touchScreen, useBrowserAndSite,
} from './lib/harness.mjs';

const site = useBrowserAndSite();

test('holding a finger runs the player, lifting it stops the player', async () => {
  const { context, page, watch } = await newPhonePage(site.browser);
  try {
    await openGame(page, watch, `${site.server.url}?level=1&bots=Idiot,Idiot&seed=1`);
    const player = async () => (await gameState(page)).runners[0];
    const idle = await player();
    assert.equal(idle.mouseHolded, false, 'the player holds before any touch');

    const finger = await touchScreen(context, page);
    await finger.press();
    const running = await pollUntil(async () => {
      const r = await player();
      return r.mouseHolded && r.thisSpeed > 0 ? r : null;
    }, 10_000);
    assert.ok(running, `10 s after the touch started the player is not running: ${JSON.stringify(brief(await gameState(page)))}${watch.tail()}`);
    await sleep(400);
    const faster = await player();
    assert.equal(faster.mouseHolded, true, 'the hold ended while the finger was still down');
    assert.ok(faster.thisSpeed > running.thisSpeed || faster.overallDistance > running.overallDistance,
      `no speed gained nor ground covered while holding: ${JSON.stringify({ running, faster })}`);

    await finger.lift();
    const lifted = await pollUntil(async () => {
      const r = await player();
      return !r.mouseHolded ? r : null;
    }, 1000);
    assert.ok(lifted, `1 s after lifting the finger the player still holds${watch.tail()}`);
    const stopped = await pollUntil(async () => {
      const r = await player();
      return r.thisSpeed <= 1e-3 ? r : null;
    }, 2500, 20);
    assert.ok(stopped, `2.5 s after lifting the finger the player still runs: ${JSON.stringify(await player())}`);
    assert.ok(stopped.overallDistance > idle.overallDistance, 'the player never left the start');
  } finally {
    await context.close();
  }
});
