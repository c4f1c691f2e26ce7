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
