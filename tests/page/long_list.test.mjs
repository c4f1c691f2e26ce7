// A long result list: only the rows in and near the view are drawn, and every
// result stays reachable by scrolling and by the keys.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { LIST, ROWS, SAMPLE_ROWS, TOGGLE, launchBrowser, openHud, searchReply } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

function manyRows(count) {
  return Array.from({ length: count }, (_, i) => ({
    ...SAMPLE_ROWS[i % 2], id: `r${i}`, filename: `file${i}.pdf`, file_path: `C:\\f\\file${i}.pdf`,
  }));
}

async function withRows(count, options = {}) {
  const rows = manyRows(count);
  const hud = await openHud(browser, { answers: { search_files: { value: searchReply(rows) } }, ...options });
  await hud.waitForRows(count);
  await hud.startupDone();
  return { hud, rows };
}

// The drawn rows, top to bottom, with where they lie against the list's
// visible box, and the list's own scroll geometry.
function drawn(hud) {
  return hud.page.evaluate(([listSelector, rowSelector]) => {
    const list = document.querySelector(listSelector);
    const box = list.getBoundingClientRect();
    const rows = [...document.querySelectorAll(rowSelector)].map((row) => {
      const rect = row.getBoundingClientRect();
      return {
        name: row.querySelector('.truncate').textContent,
        top: rect.top - box.top,
        bottom: rect.bottom - box.top,
        height: rect.height,
        fullyVisible: rect.top >= box.top && rect.bottom <= box.bottom,
      };
    });
    return { rows, viewHeight: list.clientHeight, scrollTop: list.scrollTop, scrollHeight: list.scrollHeight };
  }, [LIST, ROWS]);
}

const nameIndex = (name) => Number(/^file(\d+)\.pdf$/.exec(name)[1]);

async function scrollListTo(hud, top) {
  await hud.page.locator(LIST).evaluate((list, value) => { list.scrollTop = value; }, top);
  // The scroll event draws the rows of the new position in the next frame.
  await hud.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

function assertCoversView(view, what) {
  const { rows, viewHeight } = view;
  assert.ok(rows.length > 0, `${what}: rows are drawn`);
  assert.ok(rows[0].top <= 8, `${what}: the first drawn row starts at or above the top (${rows[0].top})`);
  assert.ok(rows.at(-1).bottom >= viewHeight - 8, `${what}: the last drawn row reaches the bottom (${rows.at(-1).bottom} of ${viewHeight})`);
  const indexes = rows.map((row) => nameIndex(row.name));
  assert.deepEqual(indexes, indexes.map((_, i) => indexes[0] + i), `${what}: drawn rows are consecutive results`);
}

describe('a long list', () => {
  it('draws only the rows in and near the view, in a box as tall as all rows', async () => {
    const { hud } = await withRows(5000);
    const view = await drawn(hud);
    assert.equal(view.rows[0].name, 'file0.pdf');
    assertCoversView(view, 'at the top');
    assert.ok(view.rows.length < 40, `${view.rows.length} rows drawn for 5000 results`);
    const pitch = view.rows[1].top - view.rows[0].top;
    assert.equal(pitch, view.rows[0].height + 4, 'rows keep their 4 px gap');
    const expected = 8 + 5000 * pitch - 4 + 8;
    assert.ok(Math.abs(view.scrollHeight - expected) <= 1, `scroll height ${view.scrollHeight}, expected ${expected}`);
    assert.match(await hud.footerText(), /5000 matches/);
    await hud.page.close();
  });

  it('reaches the last result by scrolling, and acts on the row shown', async () => {
    const { hud, rows } = await withRows(5000);
    await scrollListTo(hud, 1e9);
    const bottom = await drawn(hud);
    assertCoversView(bottom, 'at the bottom');
    const last = bottom.rows.at(-1);
    assert.equal(last.name, 'file4999.pdf');
    assert.ok(last.fullyVisible && Math.abs(last.bottom - (bottom.viewHeight - 8)) <= 1, JSON.stringify(last));

    await hud.page.locator(ROWS, { hasText: 'file4999.pdf' }).click();
    assert.deepEqual(await hud.selectedNames(), ['file4999.pdf']);
    await hud.page.keyboard.press('Enter');
    await hud.waitForCalls('open_file', 1);

    await scrollListTo(hud, 150000);
    const middle = await drawn(hud);
    assertCoversView(middle, 'in the middle');
    const shown = middle.rows.find((row) => row.fullyVisible);
    await hud.page.locator(ROWS, { hasText: shown.name }).dblclick();
    const opens = await hud.waitForCalls('open_file', 2);
    assert.deepEqual(opens.map((call) => call.args.filePath), [rows[4999].file_path, rows[nameIndex(shown.name)].file_path]);
    assert.deepEqual(await hud.selectedNames(), [shown.name]);
    await hud.page.close();
  });

  it('reaches the last result by keys and keeps the selection in view', async () => {
    const { hud, rows } = await withRows(300);
    const { keyboard } = hud.page;
    for (let i = 0; i < 299; i++) await keyboard.press('ArrowDown');
    await keyboard.press('ArrowDown');
    assert.deepEqual(await hud.selectedNames(), ['file299.pdf'], 'ArrowDown stops on the last result');
    const atEnd = await drawn(hud);
    assert.ok(atEnd.rows.find((row) => row.name === 'file299.pdf').fullyVisible);

    await keyboard.press('Control+Enter');
    await hud.waitForCalls('open_file_folder', 1);
    assert.deepEqual((await hud.calls('open_file_folder')).map((call) => call.args), [{ filePath: rows[299].file_path }]);

    // Scrolled away, the selected row is no longer drawn; the next arrow key
    // brings its new row back with the least movement.
    await scrollListTo(hud, 0);
    assert.deepEqual(await hud.selectedNames(), []);
    await keyboard.press('ArrowUp');
    await hud.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const back = await drawn(hud);
    const selectedRow = back.rows.find((row) => row.name === 'file298.pdf');
    assert.ok(selectedRow?.fullyVisible, JSON.stringify(selectedRow));
    assert.ok(Math.abs(selectedRow.bottom - back.viewHeight) <= 1, `scrolled to the nearest edge: ${JSON.stringify(selectedRow)}`);
    assert.deepEqual(await hud.selectedNames(), ['file298.pdf']);
    await keyboard.press('Enter');
    const [open] = await hud.waitForCalls('open_file', 1);
    assert.deepEqual(open.args, { filePath: rows[298].file_path });
    await hud.page.close();
  });

  it('scrolls only when the selection changes', async () => {
    const { hud } = await withRows(5000);
    await hud.page.keyboard.press('ArrowDown');
    await scrollListTo(hud, 20000);
    const visible = (await drawn(hud)).rows.find((row) => row.fullyVisible);
    await hud.page.locator(ROWS, { hasText: visible.name }).locator('button[title="Copy Full Path"]').click();
    await hud.page.locator(ROWS, { hasText: visible.name }).locator('svg.lucide-check').waitFor();
    await hud.page.locator(TOGGLE).click();
    await hud.settle();
    assert.equal((await drawn(hud)).scrollTop, 20000, 'a copy and a layout change leave the list where it is');
    assert.deepEqual(await hud.selectedNames(), [], 'the selection stayed on file1.pdf, out of view');
    await hud.page.close();
  });

  it('fills the taller list of the Workspace layout', async () => {
    const { hud } = await withRows(5000, { viewport: { width: 720, height: 1000 } });
    await hud.page.locator(TOGGLE).click();
    // The container animates its height over 200 ms.
    await hud.page.waitForTimeout(400);
    const view = await drawn(hud);
    assert.ok(view.viewHeight > 800, `the list is ${view.viewHeight} px high`);
    assertCoversView(view, 'Workspace');
    await hud.page.close();
  });
});

// Past some 550,000 rows the list would be taller than an element may be
// (WebKit and Chromium both clamp near 33.5 M px); its scroll position is
// mapped onto the whole list.
describe('a list of 2,000,000 results', () => {
  const COUNT = 2_000_000;
  const pathOf = (index) => `C:\\f\\file${index}.pdf`;

  async function withManyRows() {
    const hud = await openHud(browser, { answers: { search_files: { manyRows: COUNT } } });
    // Making two million rows takes the page a few seconds on a busy machine.
    hud.page.setDefaultTimeout(120_000);
    await hud.waitForRows(COUNT);
    await hud.startupDone();
    return hud;
  }

  // Scrolls the box to `fraction` of its scroll range, 1 for the end.
  async function scrollToFraction(hud, fraction) {
    await hud.page.locator(LIST).evaluate((list, f) => { list.scrollTop = f * (list.scrollHeight - list.clientHeight); }, fraction);
    await hud.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }

  const copyButton = (hud, name) => hud.page.locator(ROWS, { hasText: name }).locator('button[title="Copy Full Path"]');
  const revealButton = (hud, name) => hud.page.locator(ROWS, { hasText: name }).locator('button[title="Open in Windows Explorer"]');

  // Every action on a fully shown row reaches that row's file.
  async function checkActions(hud, name, what) {
    const path = pathOf(nameIndex(name));
    const row = hud.page.locator(ROWS, { hasText: name });
    const count = async (command) => (await hud.calls(command)).length;
    const opens = await count('open_file');
    const reveals = await count('open_file_folder');
    await row.click({ position: { x: 100, y: 10 } });
    assert.deepEqual(await hud.selectedNames(), [name], `${what}: a click selects the row`);
    await hud.page.keyboard.press('Enter');
    await row.dblclick({ position: { x: 100, y: 10 } });
    await hud.page.keyboard.press('Control+Enter');
    await revealButton(hud, name).click();
    // The check mark lasts 1500 ms, which a busy machine can miss; the
    // clipboard keeps what was copied.
    await copyButton(hud, name).click();
    let copied = null;
    for (let attempt = 0; attempt < 100 && copied !== path; attempt++) {
      copied = await hud.page.evaluate(() => navigator.clipboard.readText());
      if (copied !== path) await hud.page.waitForTimeout(100);
    }
    assert.equal(copied, path, `${what}: copy`);
    const openCalls = (await hud.waitForCalls('open_file', opens + 2)).slice(opens);
    const revealCalls = (await hud.waitForCalls('open_file_folder', reveals + 2)).slice(reveals);
    assert.deepEqual(openCalls.map((call) => call.args.filePath), [path, path], `${what}: Enter and double-click open`);
    assert.deepEqual(revealCalls.map((call) => call.args.filePath), [path, path], `${what}: Ctrl+Enter and the button reveal`);
    assert.deepEqual(await hud.selectedNames(), [name], `${what}: the buttons leave the selection`);
  }

  it('maps the bounded box onto the whole list: the top, the middle and the end', async () => {
    const hud = await withManyRows();
    const top = await drawn(hud);
    assert.ok(top.scrollHeight < 16_000_000, `the box stays below the height WebKit paints: ${top.scrollHeight}`);
    assert.equal(top.rows[0].name, 'file0.pdf');
    assertCoversView(top, 'at the top');
    await checkActions(hud, 'file0.pdf', 'the first row');

    await scrollToFraction(hud, 0.5);
    const middle = await drawn(hud);
    assertCoversView(middle, 'in the middle');
    const shown = middle.rows.filter((row) => row.fullyVisible).map((row) => nameIndex(row.name));
    assert.ok(Math.abs(shown[0] - COUNT / 2) < 20, `the thumb at the middle shows rows near the middle: ${shown}`);
    await checkActions(hud, `file${shown[1]}.pdf`, 'a middle row');

    await scrollToFraction(hud, 1);
    const end = await drawn(hud);
    assertCoversView(end, 'at the end');
    const last = end.rows.at(-1);
    assert.equal(last.name, `file${COUNT - 1}.pdf`);
    assert.ok(last.fullyVisible && Math.abs(last.bottom - (end.viewHeight - 8)) <= 1, JSON.stringify(last));
    await checkActions(hud, last.name, 'the last row');
    await hud.page.close();
  });

  it('reaches and shows any row by the arrow keys', async () => {
    const hud = await withManyRows();
    const { keyboard } = hud.page;
    const press = async (key) => {
      await keyboard.press(key);
      await hud.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    };
    const expectShown = async (index, what) => {
      assert.deepEqual(await hud.selectedNames(), [`file${index}.pdf`], what);
      const view = await drawn(hud);
      const row = view.rows.find((entry) => entry.name === `file${index}.pdf`);
      assert.ok(row?.fullyVisible, `${what}: ${JSON.stringify(row)}`);
      return { ...row, viewHeight: view.viewHeight };
    };

    for (let i = 0; i < 12; i++) await press('ArrowDown');
    const scrolled = await expectShown(12, 'ArrowDown past the view');
    assert.ok(Math.abs(scrolled.bottom - scrolled.viewHeight) <= 1, `at the bottom edge: ${JSON.stringify(scrolled)}`);

    await scrollToFraction(hud, 0.5);
    const middle = (await drawn(hud)).rows.find((row) => row.fullyVisible);
    await hud.page.locator(ROWS, { hasText: middle.name }).click({ position: { x: 100, y: 10 } });
    let index = nameIndex(middle.name);
    for (let i = 0; i < 10; i++) {
      await press('ArrowDown');
      await expectShown(++index, `ArrowDown in the middle to ${index}`);
    }
    for (let i = 0; i < 14; i++) {
      await press('ArrowUp');
      await expectShown(--index, `ArrowUp in the middle to ${index}`);
    }

    // Scrolled away, the next key brings the selection's new row back with
    // the least movement.
    await scrollToFraction(hud, 1);
    await press('ArrowUp');
    const back = await expectShown(--index, 'ArrowUp after scrolling to the end');
    assert.ok(Math.abs(back.top) <= 1, `at the top edge: ${JSON.stringify(back)}`);

    await scrollToFraction(hud, 1);
    await hud.page.locator(ROWS, { hasText: `file${COUNT - 1}.pdf` }).click({ position: { x: 100, y: 10 } });
    await press('ArrowDown');
    await expectShown(COUNT - 1, 'ArrowDown on the last row stays');
    await press('ArrowUp');
    await expectShown(COUNT - 2, 'ArrowUp from the last row');
    await scrollToFraction(hud, 0);
    await press('ArrowUp');
    const up = await expectShown(COUNT - 3, 'ArrowUp after scrolling to the top');
    assert.ok(Math.abs(up.bottom - up.viewHeight) <= 1, `at the bottom edge: ${JSON.stringify(up)}`);
    await press('Enter');
    const [open] = (await hud.calls('open_file')).slice(-1);
    assert.deepEqual(open?.args, { filePath: pathOf(COUNT - 3) });
    await hud.page.close();
  });
});
