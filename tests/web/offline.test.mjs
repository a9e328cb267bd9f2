// Offline: once the service worker has the site, the game loads with the server gone.
import assert from 'node:assert/strict';
import http from 'node:http';
import { test } from 'node:test';
import { figure, newPhonePage, openGame, useBrowserAndSite } from './lib/harness.mjs';

const site = useBrowserAndSite();

function reachable(url) {
  return new Promise((resolve) => {
    http.get(url, (res) => {
      res.resume();
      resolve(true);
    }).on('error', () => resolve(false));
  });
}

test('after one load the game starts again with the server gone', async () => {
  const { context, page, watch } = await newPhonePage(site.browser);
  try {
    await openGame(page, watch, site.server.url);
    const worker = await page.evaluate(async () => {
      if (!('serviceWorker' in navigator)) return 'no serviceWorker in navigator';
      const timeout = new Promise((resolve) => setTimeout(() => resolve('timeout'), 30_000));
      const ready = await Promise.race([navigator.serviceWorker.ready.then(() => 'ready'), timeout]);
      return ready;
    });
    assert.equal(worker, 'ready', `the page's service worker never became ready${watch.tail()}`);
    // The first load ran before the worker existed; the second runs under it, so whatever the
    // worker keeps as pages ask for it is kept by now too.
    await openGame(page, watch, site.server.url);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null),
      'the service worker does not control the page it installed from');

    await site.server.goOffline();
    assert.equal(await reachable(site.server.url), false, 'the server still answers after going offline');
    const { response, ms } = await openGame(page, watch, site.server.url);
    assert.ok(response?.fromServiceWorker(), 'the offline page did not come from the service worker');
    figure(`offline load to race scene ${(ms / 1000).toFixed(2)} s`);
  } finally {
    await context.close();
  }
});
