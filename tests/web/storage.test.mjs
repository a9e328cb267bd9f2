// A browser storage that refuses every write: the page says so in the player's language and the
// game keeps running underneath.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { gameState, locText, newPhonePage, openGame, sleep, useBrowserAndSite } from './lib/harness.mjs';

const site = useBrowserAndSite();

const CASES = [
  { language: 'English', locale: 'en-US', query: '' },
  { language: 'Japanese', locale: 'ja-JP', query: '?lang=ja' },
];

for (const { language, locale, query } of CASES) {
  test(`${language}: a refused save shows the storage banner while the race goes on`, async () => {
    const { context, page, watch } = await newPhonePage(site.browser, { locale });
    try {
      await context.addInitScript(() => {
        Storage.prototype.setItem = function setItem(key) {
          throw new DOMException(`writing ${key} exceeds the quota`, 'QuotaExceededError');
        };
      });
      await openGame(page, watch, site.server.url + query);
      const banner = page.getByText(locText(language, 'Web.StorageRefused'));
      await banner.first().waitFor({ state: 'visible', timeout: 20_000 }).catch((e) => {
        throw new Error(`no storage banner: ${e.message.split('\n')[0]}${watch.tail()}`);
      });

      const before = await gameState(page);
      await sleep(1000);
      const after = await gameState(page);
      assert.ok(after.frame > before.frame + 5, `frames stalled under the banner: ${before.frame} -> ${after.frame}`);
      assert.equal(after.ready, true);

      await page.getByRole('button', { name: locText(language, 'Web.Dismiss') }).click();
      await banner.first().waitFor({ state: 'hidden', timeout: 5000 });
      const later = await gameState(page);
      assert.ok(later.frame > after.frame, 'the game stopped when the banner was dismissed');
    } finally {
      await context.close();
    }
  });
}
