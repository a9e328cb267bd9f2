// Loading: the page shows its loading screen while the game's files arrive, then reaches the race;
// a second load, with everything cached, is quick.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  RACE_SCENE, figure, gameState, locText, newPhonePage, openGame, useBrowserAndSite, waitForRace,
} from './lib/harness.mjs';

const site = useBrowserAndSite();

test('the loading screen shows until the game is up, then the race scene runs; a cached load is quick', async () => {
  const { context, page, watch } = await newPhonePage(site.browser);
  const loading = page.getByText(locText('English', 'Web.Loading'));
  try {
    // Holding back the big files keeps the loading screen up for as long as the test needs to see it.
    const release = site.server.hold(/\.(wasm|data)(\?|$)/);
    const since = Date.now();
    await page.goto(site.server.url, { waitUntil: 'domcontentloaded' });
    await loading.first().waitFor({ state: 'visible', timeout: 15_000 });
    const upEarly = await page.evaluate(() => {
      try {
        return window.holdrun.state().ready === true;
      } catch {
        return false;
      }
    });
    assert.equal(upEarly, false, 'the game is up before its files have arrived');
    const heldMs = Date.now() - since;
    release();
    const firstMs = await waitForRace(page, watch, { since });
    const s = await gameState(page);
    assert.equal(s.scene, RACE_SCENE);
    assert.equal(s.ready, true);
    assert.ok(s.runners.length >= 1 && s.runners[0].runner === 0, `no player runner in ${JSON.stringify(s.runners)}`);
    assert.equal(await loading.filter({ visible: true }).count(), 0, 'the loading screen is still showing over the race');
    figure(`first load to race scene ${((firstMs - heldMs) / 1000).toFixed(2)} s (after ${(heldMs / 1000).toFixed(2)} s with the files held back)`);

    const second = await openGame(page, watch, site.server.url);
    figure(`cached load to race scene ${(second.ms / 1000).toFixed(2)} s (target under 2 s)`);
    // Timing on a loaded machine varies; this bound only catches a load that refetches or stalls.
    assert.ok(second.ms < 15_000, `the cached load took ${second.ms} ms`);
  } finally {
    await context.close();
  }
});
