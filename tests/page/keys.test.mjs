// The window-level keyboard handler: arrows, Enter, Ctrl/Meta+Enter and
// Escape, wherever the focus is.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { DRIVE_SELECT, FILTER_BAR, LIST, ROWS, SAMPLE_ROWS, SEARCH_BOX, launchBrowser, openHud, searchReply } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function withRows(rows = SAMPLE_ROWS) {
  const hud = await openHud(browser, { answers: { search_files: { value: searchReply(rows) } } });
  await hud.waitForRows(rows.length);
  await hud.startupDone();
  return hud;
}

async function fileCalls(hud) {
  return (await hud.calls()).filter((call) => call.command === 'open_file' || call.command === 'open_file_folder')
    .map((call) => ({ command: call.command, args: call.args }));
}

describe('arrow keys', () => {
  it('move the selection and stop at both ends', async () => {
    const hud = await withRows();
    const { keyboard } = hud.page;
    const steps = [
      { key: 'ArrowUp', expected: 0, name: 'up on the first row stays' },
      { key: 'ArrowDown', expected: 1, name: 'down' },
      { key: 'ArrowDown', expected: 2, name: 'down to the last row' },
      { key: 'ArrowDown', expected: 2, name: 'down on the last row stays' },
      { key: 'ArrowUp', expected: 1, name: 'up' },
      { key: 'ArrowUp', expected: 0, name: 'up to the first row' },
    ];
    for (const step of steps) {
      await keyboard.press(step.key);
      assert.equal(await hud.selectedIndex(), step.expected, step.name);
    }
    const keys = await hud.page.evaluate(() => window.__keys);
    assert.ok(keys.every((key) => key.prevented), 'arrow keys have their default prevented');
    await hud.page.close();
  });

  it('never move the caret in the search box nor change the drive selector', async () => {
    const hud = await withRows();
    const box = hud.page.locator(SEARCH_BOX);
    await box.fill('abc');
    await box.press('Home');
    await box.press('ArrowDown');
    assert.equal(await box.evaluate((input) => input.selectionStart), 0);
    await box.press('End');
    await box.press('ArrowUp');
    assert.equal(await box.evaluate((input) => input.selectionStart), 3);

    const select = hud.page.locator(DRIVE_SELECT);
    await select.focus();
    await select.press('ArrowDown');
    await select.press('ArrowDown');
    assert.equal(await select.inputValue(), 'C:\\');
    await hud.page.close();
  });

  it('scroll the selected row into view with the least movement', async () => {
    const rows = Array.from({ length: 30 }, (_, i) => ({ ...SAMPLE_ROWS[0], id: `r${i}`, filename: `file${i}.pdf`, file_path: `C:\\f\\file${i}.pdf` }));
    const hud = await withRows(rows);
    const list = hud.page.locator(LIST);
    // Where the named row lies against the list's visible box, in px.
    const placement = (name) => hud.page.evaluate(([listSelector, rowSelector, wanted]) => {
      const box = document.querySelector(listSelector).getBoundingClientRect();
      const row = [...document.querySelectorAll(rowSelector)].find((element) => element.querySelector('.truncate').textContent === wanted);
      if (!row) return null;
      const rect = row.getBoundingClientRect();
      return { fullyVisible: rect.top >= box.top && rect.bottom <= box.bottom, fromBottom: Math.abs(rect.bottom - box.bottom) };
    }, [LIST, ROWS, name]);
    for (let i = 0; i < 20; i++) await hud.page.keyboard.press('ArrowDown');
    assert.deepEqual(await hud.selectedNames(), ['file20.pdf']);
    const shown = await placement('file20.pdf');
    assert.ok(shown?.fullyVisible, JSON.stringify(shown));
    assert.ok(shown.fromBottom <= 9, `the row sits at the list's bottom edge (off by ${shown.fromBottom} px)`);
    const scrollTop = await list.evaluate((element) => element.scrollTop);
    await hud.page.keyboard.press('ArrowUp');
    assert.equal(await list.evaluate((element) => element.scrollTop), scrollTop, 'a visible row does not move the list');
    await hud.page.close();
  });

  it('change nothing without results', async () => {
    const hud = await openHud(browser, { answers: { search_files: { value: searchReply([]) } } });
    await hud.settle();
    for (const key of ['ArrowDown', 'ArrowUp', 'Enter', 'Control+Enter']) await hud.page.keyboard.press(key);
    assert.equal(await hud.rowCount(), 0);
    assert.deepEqual(await fileCalls(hud), []);
    await hud.page.close();
  });
});

describe('Enter', () => {
  const cases = [
    { name: 'Enter opens', key: 'Enter', command: 'open_file' },
    { name: 'Ctrl+Enter reveals', key: 'Control+Enter', command: 'open_file_folder' },
    { name: 'Meta+Enter reveals', key: 'Meta+Enter', command: 'open_file_folder' },
  ];
  for (const row of cases) {
    it(`${row.name} the selected row`, async () => {
      const hud = await withRows();
      await hud.page.keyboard.press('ArrowDown');
      await hud.page.keyboard.press(row.key);
      await hud.waitForCalls(row.command, 1);
      assert.deepEqual(await fileCalls(hud), [{ command: row.command, args: { filePath: SAMPLE_ROWS[1].file_path } }]);
      await hud.page.close();
    });
  }

  it('opens the selected file instead of pressing a focused button', async () => {
    const hud = await withRows();
    const searches = (await hud.calls('search_files')).length;
    await hud.page.locator(`${FILTER_BAR} button`, { hasText: 'Documents' }).focus();
    await hud.page.keyboard.press('Enter');
    await hud.waitForCalls('open_file', 1);
    await hud.settle();
    assert.equal((await hud.calls('search_files')).length, searches, 'the category button was not pressed');
    assert.deepEqual(await fileCalls(hud), [{ command: 'open_file', args: { filePath: SAMPLE_ROWS[0].file_path } }]);
    await hud.page.close();
  });

  it('ignores a failed open with a warning only', async () => {
    const hud = await openHud(browser, { answers: { open_file: { error: 'The system cannot find the file specified. (os error 2)' } } });
    await hud.waitForRows(3);
    await hud.page.keyboard.press('Enter');
    await hud.waitForCalls('open_file', 1);
    await hud.settle();
    assert.deepEqual(hud.warnings, ['[tindral] open_file: The system cannot find the file specified. (os error 2)']);
    assert.equal(await hud.rowCount(), 3);
    await hud.page.close();
  });
});

describe('Escape', () => {
  it('empties the box and searches again, without preventing the default', async () => {
    const hud = await withRows();
    await hud.page.locator(SEARCH_BOX).fill('invoice');
    await hud.page.waitForFunction(() => window.__double.calls.some((call) => call.args?.query === 'invoice'));
    const before = (await hud.calls('search_files')).length;
    await hud.page.keyboard.press('Escape');
    assert.equal(await hud.page.locator(SEARCH_BOX).inputValue(), '');
    const calls = await hud.waitForCalls('search_files', before + 1);
    assert.equal(calls.at(-1).args.query, '');
    const escapes = (await hud.page.evaluate(() => window.__keys)).filter((key) => key.key === 'Escape');
    assert.deepEqual(escapes.map((key) => key.prevented), [false]);
    await hud.page.close();
  });

  it('does nothing with an empty box', async () => {
    const hud = await withRows();
    const before = await hud.calls();
    await hud.page.keyboard.press('Escape');
    await hud.settle();
    assert.deepEqual(await hud.calls(), before);
    await hud.page.close();
  });
});
