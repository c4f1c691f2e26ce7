// Everything that hangs on the page's timers, on Playwright's fake clock: the
// search debounce, the copy feedback and the measured latency.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';

import { ROWS, SEARCH_BOX, SAMPLE_ROWS, canonical, launchBrowser, openHud, searchReply } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
  await browser.context.clock.install();
});
afterEach(async () => { await browser.context.clock.resume(); });
after(async () => { await browser?.close(); });

async function checkedRows(hud) {
  return hud.page.$$eval(ROWS, (rows) => rows.flatMap((row, i) => (row.querySelector('svg.lucide-check') ? [i] : [])));
}

// A HUD that shows the first answer's three rows and has finished starting
// up, with the clock paused: each test moves time itself from there.
async function settledHud() {
  const hud = await openHud(browser);
  await hud.waitForRows(3);
  await hud.startupDone();
  await hud.pauseClock();
  return hud;
}

const copyButton = (hud, index) => hud.page.locator(ROWS).nth(index).locator('button[title="Copy Full Path"]');

describe('search debounce', () => {
  it('sends one search per burst of keystrokes 10 ms apart, 30 ms after the last', async () => {
    const hud = await settledHud();
    const before = (await hud.calls('search_files')).length;
    const box = hud.page.locator(SEARCH_BOX);
    for (const key of 'abc') {
      await box.press(key);
      await hud.page.clock.runFor(10);
    }
    await hud.page.clock.runFor(19);
    assert.equal((await hud.calls('search_files')).length, before, 'nothing is sent before 30 ms have passed');
    await hud.page.clock.runFor(1);
    const searches = (await hud.calls('search_files')).slice(before);
    assert.deepEqual(searches.map((call) => call.args.query), ['abc']);
    await hud.page.clock.runFor(500);
    assert.equal((await hud.calls('search_files')).length, before + 1);
    await hud.page.close();
  });

  it('restarts on a change of drive or category too', async () => {
    const hud = await settledHud();
    const before = (await hud.calls('search_files')).length;
    await hud.page.locator(SEARCH_BOX).press('x');
    await hud.page.clock.runFor(20);
    await hud.page.getByRole('button', { name: 'Code' }).click();
    await hud.page.clock.runFor(20);
    await hud.page.locator('select').selectOption('D:\\');
    await hud.page.clock.runFor(29);
    assert.equal((await hud.calls('search_files')).length, before);
    await hud.page.clock.runFor(1);
    const searches = (await hud.calls('search_files')).slice(before);
    assert.deepEqual(searches.map((call) => call.args), [{ scope: 'D:\\', query: 'x', extensionFilter: 'code' }]);
    await hud.page.close();
  });
});

describe('copy feedback', () => {
  it('shows the green check mark on the copied row only, for 1500 ms', async () => {
    const hud = await settledHud();
    await copyButton(hud, 1).click();
    await hud.page.waitForFunction(() => document.querySelector('svg.lucide-check'));
    assert.deepEqual(await checkedRows(hud), [1]);
    const colour = await hud.page.$eval('svg.lucide-check', (svg) => getComputedStyle(svg).color);
    assert.equal(colour, await canonical(hud.page, 'color', 'oklch(76.5% 0.177 163.223)'));
    await hud.page.clock.runFor(1499);
    assert.deepEqual(await checkedRows(hud), [1]);
    await hud.page.clock.runFor(1);
    assert.deepEqual(await checkedRows(hud), []);
    await hud.page.close();
  });

  it("lets the first copy's timer clear the second copy's check mark early", async () => {
    const hud = await settledHud();
    await copyButton(hud, 0).click();
    await hud.page.waitForFunction(() => document.querySelector('svg.lucide-check'));
    await hud.page.clock.runFor(1000);
    await copyButton(hud, 2).click();
    await hud.page.waitForFunction((selector) => document.querySelectorAll(selector)[2].querySelector('svg.lucide-check'), ROWS);
    assert.deepEqual(await checkedRows(hud), [2]);
    await hud.page.clock.runFor(500);
    assert.deepEqual(await checkedRows(hud), [], 'the first timer clears whatever id is shown');
    await hud.page.clock.runFor(1500);
    assert.deepEqual(await checkedRows(hud), []);
    await hud.page.close();
  });
});

describe('measured latency', () => {
  for (const latency of [0, null]) {
    it(`never reads below 0.04 ms for a reply with latency_ms ${latency}`, async () => {
      const hud = await openHud(browser, { answers: { search_files: { hold: true } } });
      await hud.startupDone();
      // With the clock stopped, a search that starts on the stroke of its
      // debounce and is answered at once takes no time at all.
      await hud.pauseClock();
      const held = await hud.page.evaluate(() => window.__double.pendingCount());
      await hud.page.locator(SEARCH_BOX).press('q');
      await hud.page.clock.runFor(30);
      await hud.waitForPending(held + 1);
      await hud.release(held, searchReply(SAMPLE_ROWS, { latency_ms: latency }));
      await hud.waitForRows(3);
      assert.match(await hud.footerText(), /^0\.04 ms/m);
      await hud.page.close();
    });
  }
});
