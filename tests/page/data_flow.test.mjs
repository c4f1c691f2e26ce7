// How the page talks to the native side: the drive list at start, the
// debounced search, the arguments it sends, how it applies replies, and the
// fallbacks outside the shell or after a failed call.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import {
  DRIVE_SELECT, FILTER_BAR, HEADER, LIST, ROWS, SAMPLE_ROWS, SEARCH_BOX,
  launchBrowser, openHud, searchReply,
} from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function driveOptions(page) {
  return page.$$eval(`${DRIVE_SELECT} option`, (options) =>
    options.map((option) => ({ value: option.value, text: option.textContent })));
}

describe('outside the shell', () => {
  it('shows the demo drives, searches quietly and keeps the empty list', async () => {
    const hud = await openHud(browser, { shell: false });
    const { page } = hud;
    await page.waitForFunction((selector) => document.querySelectorAll(selector).length === 3, `${DRIVE_SELECT} option`);
    assert.deepEqual(await driveOptions(page), [
      { value: 'C:\\', text: 'C:\\ (System Boot SSD)' },
      { value: 'D:\\', text: 'D:\\ (Enterprise NVMe Storage)' },
      { value: 'E:\\', text: 'E:\\ (Secure Encrypted Backup)' },
    ]);
    assert.equal(await page.locator(DRIVE_SELECT).inputValue(), 'C:\\');

    await page.locator(SEARCH_BOX).pressSequentially('invoice');
    await hud.settle();
    assert.match(await page.locator(LIST).innerText(), /No matching files found/);
    const footer = await hud.footerText();
    assert.match(footer, /0\.05 ms/);
    assert.match(footer, /0 matches/);
    assert.match(footer, /\b0 indexed/);
    assert.deepEqual(hud.warnings, []);
    assert.ok(!hud.requests.some((url) => /\/assets\/core-/.test(url)), 'the command module is not loaded');
    await page.close();
  });
});

describe('drive list', () => {
  it('builds option texts from the letter and the name up to its first em dash', async () => {
    const drives = [
      { letter: 'C:\\', name: 'Local Disk (C:) — Windows', total_space_gb: 1, free_space_gb: 1 },
      { letter: 'D:\\', name: 'Plain name', total_space_gb: null, free_space_gb: null },
      { letter: 'E:\\', name: '  Backup  — one — two', total_space_gb: 1, free_space_gb: 1 },
      { letter: 'F:\\', name: '', total_space_gb: 1, free_space_gb: 1 },
    ];
    const hud = await openHud(browser, { answers: { list_connected_drives: { value: drives } } });
    await hud.page.waitForFunction((selector) => document.querySelectorAll(selector).length === 4, `${DRIVE_SELECT} option`);
    assert.deepEqual(await driveOptions(hud.page), [
      { value: 'C:\\', text: 'C:\\ (Local Disk (C:))' },
      { value: 'D:\\', text: 'D:\\ (Plain name)' },
      { value: 'E:\\', text: 'E:\\ (Backup)' },
      { value: 'F:\\', text: 'F:\\ ' },
    ]);
    assert.equal(await hud.page.locator(DRIVE_SELECT).inputValue(), 'C:\\');
    assert.deepEqual((await hud.calls('list_connected_drives')).map((call) => call.args), [{}]);
    assert.equal(await hud.page.evaluate(() => document.activeElement?.tagName), 'INPUT');
    await hud.page.close();
  });

  it('searches "D:\\" first when the drive reply comes late, then the first listed drive', async () => {
    const hud = await openHud(browser, { answers: { list_connected_drives: { hold: true } } });
    const [first] = await hud.waitForCalls('search_files', 1);
    assert.equal(first.args.scope, 'D:\\');
    assert.equal(await hud.page.locator(`${DRIVE_SELECT} option`).count(), 0);

    await hud.waitForPending(1);
    await hud.release(0, [{ letter: 'E:\\', name: 'Extra', total_space_gb: 1, free_space_gb: 1 }]);
    const searches = await hud.waitForCalls('search_files', 2);
    assert.equal(searches[1].args.scope, 'E:\\');
    await hud.page.close();
  });

  const noSecondSearch = [
    { name: 'a list that starts with "D:\\"', reply: [{ letter: 'D:\\', name: 'Data' }, { letter: 'E:\\', name: 'E' }] },
    { name: 'an empty list', reply: [] },
    { name: 'a reply that is not a list', reply: { letter: 'E:\\' } },
  ];
  for (const row of noSecondSearch) {
    it(`sends no second search after ${row.name}`, async () => {
      const hud = await openHud(browser, { answers: { list_connected_drives: { hold: true } } });
      await hud.waitForCalls('search_files', 1);
      await hud.waitForPending(1);
      await hud.release(0, row.reply);
      await hud.settle();
      assert.equal((await hud.calls('search_files')).length, 1);
      assert.equal(await hud.page.locator(DRIVE_SELECT).inputValue(), row.reply.length ? 'D:\\' : '');
      await hud.page.close();
    });
  }

  it('falls back to the demo drives with a warning when the call fails', async () => {
    const hud = await openHud(browser, { answers: { list_connected_drives: { error: 'drive probe failed' } } });
    await hud.page.waitForFunction((selector) => document.querySelectorAll(selector).length === 3, `${DRIVE_SELECT} option`);
    assert.equal(await hud.page.locator(DRIVE_SELECT).inputValue(), 'C:\\');
    assert.deepEqual(hud.warnings, ['[tindral] list_connected_drives: drive probe failed']);
    await hud.page.close();
  });

  it('falls back to the demo drives when the command module cannot be loaded', async () => {
    await browser.context.route(/\/assets\/core-/, (route) => route.abort());
    try {
      const hud = await openHud(browser);
      await hud.page.waitForFunction((selector) => document.querySelectorAll(selector).length === 3, `${DRIVE_SELECT} option`);
      assert.equal(await hud.page.locator(DRIVE_SELECT).inputValue(), 'C:\\');
      assert.ok(hud.warnings.some((text) => text.startsWith('[tindral] list_connected_drives:')), hud.warnings.join('\n'));
      assert.deepEqual(await hud.calls(), []);
      await hud.page.close();
    } finally {
      await browser.context.unroute(/\/assets\/core-/);
    }
  });
});

describe('search call', () => {
  it('loads the command module once, on the first call', async () => {
    const hud = await openHud(browser);
    await hud.waitForCalls('search_files', 1);
    await hud.page.locator(SEARCH_BOX).fill('cargo');
    await hud.waitForCalls('search_files', 2);
    assert.equal(hud.requests.filter((url) => /\/assets\/core-[0-9a-z]{8}\.js$/.test(url)).length, 1);
    await hud.page.close();
  });

  const argumentCases = [
    { name: 'Documents', button: 'Documents', filter: 'doc' },
    { name: 'Code', button: 'Code', filter: 'code' },
    { name: 'Images', button: 'Images', filter: 'image' },
    { name: 'Archives', button: 'Archives', filter: 'archive' },
  ];
  it('sends scope, query and extensionFilter in this order for each category', async () => {
    const hud = await openHud(browser);
    await hud.startupDone();
    let count = (await hud.calls('search_files')).length;
    for (const row of [...argumentCases, { name: 'All Files', button: 'All Files', filter: null }]) {
      await hud.page.locator(`${FILTER_BAR} button`, { hasText: row.button }).click();
      const calls = await hud.waitForCalls('search_files', ++count);
      const last = calls.at(-1);
      assert.deepEqual(last.keys, ['scope', 'query', 'extensionFilter'], row.name);
      assert.deepEqual(last.args, { scope: 'C:\\', query: '', extensionFilter: row.filter }, row.name);
    }
    await hud.page.locator(SEARCH_BOX).fill('  two words ');
    const calls = await hud.waitForCalls('search_files', ++count);
    assert.equal(calls.at(-1).args.query, '  two words ', 'the query goes out untrimmed');
    await hud.page.locator(DRIVE_SELECT).selectOption('D:\\');
    const afterDrive = await hud.waitForCalls('search_files', ++count);
    assert.deepEqual(afterDrive.at(-1).args, { scope: 'D:\\', query: '  two words ', extensionFilter: null });
    await hud.page.close();
  });

  it('clearing the box with the clear button sends a search with an empty query', async () => {
    const hud = await openHud(browser);
    await hud.startupDone();
    await hud.page.locator(SEARCH_BOX).fill('report');
    await hud.page.waitForFunction(() => window.__double.calls.some((call) => call.args?.query === 'report'));
    const before = (await hud.calls('search_files')).length;
    await hud.page.locator(`${HEADER} button:not([title])`).click();
    assert.equal(await hud.page.locator(SEARCH_BOX).inputValue(), '');
    assert.equal(await hud.page.locator(`${HEADER} button:not([title])`).count(), 0, 'the clear button goes with the text');
    const calls = await hud.waitForCalls('search_files', before + 1);
    assert.equal(calls.at(-1).args.query, '');
    await hud.page.close();
  });
});

describe('search reply', () => {
  const footerCases = [
    { name: 'reported values', reply: { total_scanned: 5000, latency_ms: 12.3456 }, indexed: '5,000', latency: '12.35' },
    { name: 'no files scanned reads 1103', reply: { total_scanned: 0, latency_ms: 0.5 }, indexed: '1,103', latency: '0.50' },
    { name: 'scanned count null reads 1103', reply: { total_scanned: null, latency_ms: 3 }, indexed: '1,103', latency: '3.00' },
    { name: 'latency 0 is measured', reply: { total_scanned: 7, latency_ms: 0 }, indexed: '7', latency: 'measured' },
    { name: 'latency null is measured', reply: { total_scanned: 7, latency_ms: null }, indexed: '7', latency: 'measured' },
  ];
  for (const row of footerCases) {
    it(`shows the footer for ${row.name}`, async () => {
      const hud = await openHud(browser, { answers: { search_files: { value: searchReply(SAMPLE_ROWS, { ...row.reply, match_count: 99 }) } } });
      await hud.waitForRows(3);
      const footer = await hud.footerText();
      assert.match(footer, new RegExp(`\\b${row.indexed} indexed`));
      assert.match(footer, /\b3 matches/, 'the count is that of the rows, not match_count');
      const shown = footer.match(/(\d+\.\d\d) ms/)[1];
      if (row.latency === 'measured') {
        assert.ok(Number(shown) >= 0.04, `measured latency ${shown}`);
      } else {
        assert.equal(shown, row.latency);
      }
      await hud.page.close();
    });
  }

  it('changes nothing for a reply without results, empties the list for an empty one', async () => {
    const hud = await openHud(browser);
    await hud.waitForRows(3);
    await hud.startupDone();
    await hud.page.locator(ROWS).nth(2).click();
    const footer = await hud.footerText();

    for (const reply of [{ total_scanned: 9, latency_ms: 4 }, { results: null, total_scanned: 9 }, 'text', null]) {
      await hud.setAnswer('search_files', { value: reply });
      const before = (await hud.calls('search_files')).length;
      await hud.page.locator(SEARCH_BOX).fill(`q${before}`);
      await hud.waitForCalls('search_files', before + 1);
      await hud.settle();
      assert.equal(await hud.rowCount(), 3, JSON.stringify(reply));
      assert.equal(await hud.selectedIndex(), 2, JSON.stringify(reply));
      assert.equal(await hud.footerText(), footer, JSON.stringify(reply));
    }

    await hud.setAnswer('search_files', { value: searchReply([], { total_scanned: 12, latency_ms: 1 }) });
    await hud.page.locator(SEARCH_BOX).fill('nothing');
    await hud.page.waitForFunction((selector) => /No matching files found/.test(document.querySelector(selector).innerText), LIST);
    assert.match(await hud.footerText(), /0 matches[\s\S]*\b12 indexed/);
    assert.deepEqual(hud.warnings, []);
    await hud.page.close();
  });

  it('keeps the list and warns when the search call fails', async () => {
    const hud = await openHud(browser);
    await hud.waitForRows(3);
    await hud.startupDone();
    const footer = await hud.footerText();
    await hud.setAnswer('search_files', { error: 'Scope does not exist' });
    const before = (await hud.calls('search_files')).length;
    await hud.page.locator(SEARCH_BOX).fill('x');
    await hud.waitForCalls('search_files', before + 1);
    await hud.settle();
    assert.equal(await hud.rowCount(), 3);
    assert.equal(await hud.footerText(), footer);
    assert.deepEqual(hud.warnings, ['[tindral] search_files: Scope does not exist']);
    await hud.page.close();
  });

  it('spins the bolt while a search is under way and the list is empty', async () => {
    // One drive, "D:\\", so that the start search is the only one and the
    // reply released is the newest search's.
    const hud = await openHud(browser, {
      answers: { list_connected_drives: { value: [{ letter: 'D:\\', name: 'Data' }] }, search_files: { hold: true } },
    });
    await hud.waitForPending(1);
    const spinner = hud.page.locator(`${LIST} svg.animate-spin`);
    await spinner.waitFor();
    const animation = await spinner.evaluate((element) => {
      const style = getComputedStyle(element);
      return [style.animationDuration, style.animationTimingFunction, style.animationIterationCount];
    });
    assert.deepEqual(animation, ['1s', 'linear', 'infinite']);
    assert.match(await hud.page.locator(LIST).innerText(), /\.\.\.$/m);
    await hud.release(0, searchReply());
    await hud.waitForRows(3);
    assert.equal(await spinner.count(), 0);
    await hud.page.close();
  });
});

// Searches that overlap: every search is held until the test answers it, in
// the order it chooses. The only drive is "D:\\", so the start search is the
// only one before the test types.
describe('a long list drawn while it comes in', () => {
  it('shows the rows so far, then the whole reply, and keeps a row picked meanwhile', async () => {
    const hud = await openHud(browser, {
      answers: { list_connected_drives: { value: [{ letter: 'D:\\', name: 'Data' }] }, search_files: { hold: true } },
    });
    await hud.waitForPending(1);
    await hud.partial(0, searchReply(SAMPLE_ROWS.slice(0, 2), { total_scanned: 10, latency_ms: 1.5 }));
    await hud.waitForRows(2);
    assert.match(await hud.footerText(), /1\.50 ms[\s\S]*2 matches[\s\S]*\b10 indexed/);
    assert.equal(await hud.selectedIndex(), 0);
    assert.equal(await hud.page.locator(LIST).locator('svg.animate-spin').count(), 0, 'rows, not the spinner');

    await hud.page.keyboard.press('ArrowDown');
    await hud.release(0, searchReply(SAMPLE_ROWS, { total_scanned: 10, latency_ms: 1.5 }));
    await hud.waitForRows(3);
    assert.equal(await hud.selectedIndex(), 1, 'the row picked while the rest came in');
    await hud.page.keyboard.press('Enter');
    await hud.waitForCalls('open_file', 1);
    assert.deepEqual((await hud.calls('open_file')).map((call) => call.args.filePath), [SAMPLE_ROWS[1].file_path]);
    await hud.page.close();
  });
});

describe('overlapping searches', () => {
  const NEWEST_ROWS = [SAMPLE_ROWS[0]];
  const OLDER_ROWS = SAMPLE_ROWS.slice(1);

  // Opens the page with `typed.length + 1` searches under way: the start
  // search (index 0) and one per query typed, the last the newest.
  async function overlapping(typed) {
    const hud = await openHud(browser, {
      answers: { list_connected_drives: { value: [{ letter: 'D:\\', name: 'Data' }] }, search_files: { hold: true } },
    });
    await hud.waitForPending(1);
    for (const [i, text] of typed.entries()) {
      await hud.page.locator(SEARCH_BOX).fill(text);
      await hud.waitForPending(i + 2);
    }
    return hud;
  }

  // What the list and the footer show: the spinner, the empty state, the
  // drawn rows' names and the selected one.
  async function shown(hud) {
    await hud.settle();
    return hud.page.evaluate(([list, rows]) => ({
      spinner: document.querySelector(`${list} svg.animate-spin`) !== null,
      empty: /No matching files found/.test(document.querySelector(list).innerText),
      names: [...document.querySelectorAll(rows)].map((row) => row.querySelector('.truncate').textContent),
      selected: [...document.querySelectorAll(rows)].findIndex((row) => row.classList.contains('shadow-md')),
    }), [LIST, ROWS]);
  }
  const names = (rows) => rows.map((row) => row.filename);

  it('drops an older reply that lands after the newest one', async () => {
    const hud = await overlapping(['newer']);
    await hud.release(1, searchReply(SAMPLE_ROWS, { total_scanned: 10, latency_ms: 1.5 }));
    await hud.waitForRows(3);
    await hud.page.locator(ROWS).nth(2).click();
    const footer = await hud.footerText();
    assert.match(footer, /1\.50 ms[\s\S]*3 matches[\s\S]*\b10 indexed/);

    await hud.release(0, searchReply(OLDER_ROWS, { total_scanned: 99, latency_ms: 7 }));
    assert.deepEqual(await shown(hud), { spinner: false, empty: false, names: names(SAMPLE_ROWS), selected: 2 },
      'rows and selection stay the newest search\'s');
    assert.equal(await hud.footerText(), footer, 'latency, count and indexed stay the newest search\'s');
    await hud.page.close();
  });

  it('drops an older reply that lands first, and keeps searching until the newest ends', async () => {
    const hud = await overlapping(['a', 'ab']);
    await hud.release(1, searchReply(OLDER_ROWS, { total_scanned: 99 }));
    await hud.release(0, searchReply([]));
    assert.deepEqual(await shown(hud), { spinner: true, empty: false, names: [], selected: -1 },
      'the older replies change nothing and the newest search is still under way');
    assert.match(await hud.footerText(), /0\.05 ms[\s\S]*0 matches[\s\S]*\b0 indexed/);

    await hud.release(2, searchReply(NEWEST_ROWS, { total_scanned: 10 }));
    await hud.waitForRows(1);
    assert.deepEqual(await shown(hud), { spinner: false, empty: false, names: names(NEWEST_ROWS), selected: 0 });
    assert.match(await hud.footerText(), /1 matches[\s\S]*\b10 indexed/);
    await hud.page.close();
  });

  it('stops searching when the newest search fails, and drops the older reply after it', async () => {
    const hud = await overlapping(['a', 'ab']);
    await hud.release(0, searchReply([]));
    assert.equal((await shown(hud)).spinner, true);
    await hud.fail(2, 'Scope does not exist');
    assert.deepEqual(await shown(hud), { spinner: false, empty: true, names: [], selected: -1 },
      'the newest search has ended, though an older one is still out');
    await hud.release(1, searchReply(OLDER_ROWS));
    assert.deepEqual(await shown(hud), { spinner: false, empty: true, names: [], selected: -1 });
    assert.match(await hud.footerText(), /0 matches/);
    assert.deepEqual(hud.warnings, ['[tindral] search_files: Scope does not exist']);
    await hud.page.close();
  });

  it('leaves the newest search\'s rows when an older search fails after them', async () => {
    const hud = await overlapping(['newer']);
    await hud.release(1, searchReply(NEWEST_ROWS));
    await hud.waitForRows(1);
    await hud.fail(0, 'walk failed');
    assert.deepEqual(await shown(hud), { spinner: false, empty: false, names: names(NEWEST_ROWS), selected: 0 });
    assert.deepEqual(hud.warnings, ['[tindral] search_files: walk failed']);
    await hud.page.close();
  });

  // A reply whose `results` throws when read stands for anything that throws
  // while a reply is applied.
  const throwingReply = (hud, index) => hud.page.evaluate((i) => window.__double.release(i, {
    get results() { throw new Error('unreadable reply'); },
  }), index);

  it('drops the rows so far of an older search, before and after the newest reply', async () => {
    const hud = await overlapping(['newer']);
    await hud.partial(0, searchReply(OLDER_ROWS, { total_scanned: 99 }));
    assert.deepEqual(await shown(hud), { spinner: true, empty: false, names: [], selected: -1 });
    await hud.release(1, searchReply(NEWEST_ROWS, { total_scanned: 10 }));
    await hud.waitForRows(1);
    await hud.partial(0, searchReply(OLDER_ROWS, { total_scanned: 99 }));
    assert.deepEqual(await shown(hud), { spinner: false, empty: false, names: names(NEWEST_ROWS), selected: 0 });
    assert.match(await hud.footerText(), /1 matches[\s\S]*\b10 indexed/);
    await hud.page.close();
  });

  it('warns for a newest reply that throws, and never reads an older one', async () => {
    const hud = await overlapping(['a', 'ab']);
    await throwingReply(hud, 1);
    assert.equal((await shown(hud)).spinner, true);
    assert.deepEqual(hud.warnings, [], 'the older reply is dropped unread');

    await throwingReply(hud, 2);
    assert.deepEqual(await shown(hud), { spinner: false, empty: true, names: [], selected: -1 });
    assert.equal(hud.warnings.length, 1);
    assert.match(hud.warnings[0], /^Search query fallback: Error: unreadable reply/);
    await hud.release(0, searchReply(OLDER_ROWS));
    assert.deepEqual(await shown(hud), { spinner: false, empty: true, names: [], selected: -1 });
    await hud.page.close();
  });
});
