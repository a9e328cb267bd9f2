// The race scene of level 1 before the first touch, against its reference pictures.
// HOLDRUN_UPDATE_REFERENCES=1 writes the reference when it is missing or differs.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import {
  artifactsDir, figure, newPhonePage, openGameOnFakeClock, referencesDir, useBrowserAndSite,
} from './lib/harness.mjs';
import { compareImages, decodePng, downscale, encodePng } from './lib/png.mjs';

const site = useBrowserAndSite();

// The picture is taken on the page's fake clock (see openGameOnFakeClock), so each run renders the
// same frame; what is left to tolerate is the software rasterizer, and a pixel or so of edge.
// Compared at half the phone's CSS size, which keeps the references small.
const SCALE = 2;
// A pixel differs when a colour channel is off by more than this (of 255) ...
const THRESHOLD = 24;
// ... and a picture fails when more than this share of its pixels differ (a changed caption, such
// as the prompt in another language, is about 1 %).
const MAX_SHARE = 0.003;

const CASES = [
  { name: 'race-level1.png', query: '' },
  { name: 'race-level1-japanese.png', query: '&lang=ja' },
];

for (const { name, query } of CASES) {
  test(`${name}: the race scene of level 1 before the first touch looks as in its reference`, async () => {
    const { context, page, watch } = await newPhonePage(site.browser);
    try {
      await openGameOnFakeClock(page, watch, `${site.server.url}?level=1&bots=Idiot,Idiot&seed=1&trace=1${query}`, 2.5);
      const shot = decodePng(await page.screenshot({ scale: 'css', caret: 'hide' }), 'screenshot');
      const actual = downscale(shot, SCALE);

      const reference = path.join(referencesDir, name);
      const update = process.env.HOLDRUN_UPDATE_REFERENCES === '1';
      if (!fs.existsSync(reference)) {
        if (update) {
          fs.mkdirSync(referencesDir, { recursive: true });
          fs.writeFileSync(reference, encodePng(actual));
          figure(`screenshot ${name}: reference written (${actual.width}x${actual.height})`);
          return;
        }
        assert.fail(`${reference} is missing; HOLDRUN_UPDATE_REFERENCES=1 tests/web/run writes it`);
      }
      const expected = decodePng(fs.readFileSync(reference), reference);
      const result = compareImages(actual, expected, THRESHOLD);
      const share = (result.share * 100).toFixed(2);
      figure(`screenshot ${name}: ${share} % of pixels differ (allowed ${(MAX_SHARE * 100).toFixed(2)} %)`);
      if (result.sizeMismatch || result.share > MAX_SHARE) {
        if (update) {
          fs.writeFileSync(reference, encodePng(actual));
          figure(`screenshot ${name}: reference rewritten`);
          return;
        }
        const dir = fs.mkdtempSync(path.join(artifactsDir(), 'screenshot-'));
        fs.writeFileSync(path.join(dir, 'actual.png'), encodePng(actual));
        fs.writeFileSync(path.join(dir, 'expected.png'), encodePng(expected));
        if (result.diff) fs.writeFileSync(path.join(dir, 'diff.png'), encodePng(result.diff));
        assert.fail(result.sizeMismatch
          ? `${name}: the picture is ${actual.width}x${actual.height}, the reference ${expected.width}x${expected.height}; see ${dir}`
          : `${name}: ${share} % of pixels differ by more than ${THRESHOLD}; actual, expected and diff are in ${dir}`);
      }
    } finally {
      await context.close();
    }
  });
}
