// A scripted player wins level 1 by the game's own advice for each obstacle, and the won level is
// still there after a reload.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  brief, figure, gameState, gameStore, newPhonePage, openGame, pollUntil, touchScreen, useBrowserAndSite,
} from './lib/harness.mjs';

const site = useBrowserAndSite();

// The careful player: run up to where the next obstacle's waiting stretch begins, stop there until
// the obstacle says it is safe, then run through it without stopping. With no obstacle ahead, run.
function carefulPlayer() {
  let committedTo = -1;
  return (s) => {
    const a = s.advice;
    const d = s.runners[0].overallDistance;
    if (!a || a.obstacle < 0) return true;
    if (d < a.waitFrom) return true;
    if (committedTo === a.obstacle) return true;
    if (d > a.endDistance) return true;
    if (a.safeNow) {
      committedTo = a.obstacle;
      return true;
    }
    return false;
  };
}

test('a player following the advice wins level 1, and level 2 is kept across a reload', async () => {
  const { context, page, watch } = await newPhonePage(site.browser);
  try {
    await openGame(page, watch, `${site.server.url}?level=1&bots=Idiot,Idiot&seed=1&trace=1`);
    const finger = await touchScreen(context, page);
    const decide = carefulPlayer();
    const events = [];
    const started = Date.now();
    let last = null;
    let polls = 0;
    while (!events.some((e) => e.event === 'win' || e.event === 'lose')) {
      assert.ok(Date.now() - started < 420_000,
        `no win after 420 s of play: ${JSON.stringify(brief(last))}\n  events: ${events.map((e) => e.event).join(' ')}${watch.tail()}`);
      // One poll per animation frame, so the finger follows the game frame by frame.
      const poll = await page.evaluate(
        (from) => new Promise((resolve) => requestAnimationFrame(() =>
          resolve({ s: window.holdrun.state(), events: window.holdrun.trace.slice(from) }))),
        events.length,
      );
      ++polls;
      last = poll.s;
      events.push(...poll.events);
      if (last.ready && last.runners?.length) {
        if (decide(last)) await finger.press();
        else await finger.lift();
      }
    }
    await finger.lift();
    const kinds = events.map((e) => e.event);
    assert.ok(kinds.includes('win'), `the race was lost: ${JSON.stringify(events.filter((e) => e.event !== 'touch').slice(-15))}`);
    const won = events.find((e) => e.event === 'win');
    figure(`level 1 won by the advice-following player after ${((Date.now() - started) / 1000).toFixed(1)} s ` +
      `(game time ${last.time?.toFixed?.(1)} s, ${polls} polls, ${kinds.filter((k) => k === 'injury').length} injuries)`);
    assert.equal(won.level, 1, `the win was for level ${won.level}`);

    const saved = await pollUntil(async () => (await gameStore(page)).Level === 2, 10_000);
    assert.ok(saved, `after the win the store has Level ${(await gameStore(page)).Level}`);

    // Without a level in the address the game starts where the store says.
    await openGame(page, watch, site.server.url);
    assert.equal((await gameStore(page)).Level, 2, 'the store lost the won level across the reload');
    assert.equal((await gameState(page)).level, 2, 'after the reload the game does not race level 2');
    assert.equal(await page.evaluate(() => localStorage.getItem('holdrun/Level')), 'i:2');
  } finally {
    await context.close();
  }
});
